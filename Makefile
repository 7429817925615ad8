# Front door: `make run` starts the calculator, `make test` runs every test.
# On Debian each target first installs the packages it needs that are missing
# (tools/prerequisites.txt, one row per package); INSTALL_PREREQUISITES=no
# leaves that out.
BUILD_DIR ?= build
WEB_DIR ?= build-web
SANITIZE_DIR ?= build-sanitize
PACKAGE_DIR ?= build-package
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Further options for the configure of BUILD_DIR, e.g. -DCALCOLA_TERMINFO=OFF
# for a build without the terminfo library.
CMAKE_FLAGS ?=
# make install PREFIX=/usr DESTDIR=/tmp/root (CMAKE_INSTALL_PREFIX works too;
# without either, the prefix the build was configured with, /usr/local).
PREFIX ?= $(CMAKE_INSTALL_PREFIX)
INSTALL_PREREQUISITES ?= yes

# The architectures that make test cross-builds and runs under qemu-user
# beside amd64 (a 32-bit and a big-endian one); empty for none. make
# architectures does all eight others, or those of ARCHITECTURES.
TEST_ARCHITECTURES ?= i386 s390x
ARCHITECTURES ?=

.PHONY: all build run test check web web-bench bench fuzz test-sanitize install uninstall package format clean \
	architectures

all: build

# $(call prerequisites,TARGET,ROWS): the packages of those rows of the table,
# installed where missing, or one line saying what to type, for the target
# that was asked for (make run, not the build it calls).
prerequisites = $(if $(filter yes,$(INSTALL_PREREQUISITES)),\
	tools/install_prerequisites.sh $(or $(firstword $(MAKECMDGOALS)),$(1)) $(2),true)

# $(call configure,DIRECTORY,CMAKE ARGUMENTS): configures DIRECTORY unless it
# is configured already. While a library is missing, the build itself
# configures again once a Debian package has been installed (CMakeLists.txt),
# so that the library is found.
configure = [ -f $(1)/build.ninja ] || { echo "cmake -S . -B $(1) -G Ninja $(2)" && cmake -S . -B $(1) -G Ninja $(2); }

release = -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build:
	@$(call prerequisites,build,build)
	@$(call configure,$(BUILD_DIR),$(release))
	cmake --build $(BUILD_DIR) -j $(JOBS) --target calcola

run: build
	@$(BUILD_DIR)/calcola

# Every test of the build tree: the unit tests, then the end-to-end scripts
# on the built program, its install and its Debian package, and the web page
# in headless Chromium; then the program and its unit tests cross-built for
# TEST_ARCHITECTURES (without terminfo), run under qemu-user against the
# program built here.
test:
	@$(call prerequisites,test,build test package web browser cross)
	@$(call configure,$(BUILD_DIR),$(release))
	$(MAKE) --no-print-directory web INSTALL_PREREQUISITES=no
	cmake --build $(BUILD_DIR) -j $(JOBS)
	CALCOLA_WEB_PAGE=$(abspath $(WEB_DIR))/calcola.html ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) \
		--label-exclude sweep
	$(if $(strip $(TEST_ARCHITECTURES)),JOBS=$(JOBS) TERMINFO=no REFERENCE_PROGRAM=$(abspath $(BUILD_DIR))/calcola \
		tools/architectures.sh $(TEST_ARCHITECTURES))

# The program and its unit tests on Debian's nine architectures: built with
# and without terminfo, the unit suite and the stream table run under
# qemu-user (tools/architectures.sh), then a table of the results.
architectures:
	@$(call prerequisites,architectures,build test cross architectures)
	JOBS=$(JOBS) tools/architectures.sh $(ARCHITECTURES)

# The program in a web page, one file that needs nothing beside it:
# $(WEB_DIR)/calcola.html, to open from disk or to serve from any web server.
web:
	@$(call prerequisites,web,build web)
	@$(call configure,$(WEB_DIR),-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/wasm32_wasi_toolchain.cmake))
	cmake --build $(WEB_DIR) -j $(JOBS)

# The one-thread evaluation of 49999 in the page (headless Chromium) against
# the native one, the same timing code on both sides; then the page's whole
# run of 49999 with its scrollback and without.
web-bench: web
	@$(call prerequisites,web-bench,build browser)
	@$(call configure,$(BUILD_DIR),$(release))
	cmake --build $(BUILD_DIR) -j $(JOBS) --target evaluation_timing
	/usr/bin/python3 bench/web/compare.py $(BUILD_DIR)/bench/web/evaluation_timing $(WEB_DIR)/bench/web/evaluation.html
	/usr/bin/python3 bench/web/page_run.py $(WEB_DIR)/calcola.html $(WEB_DIR)/bench/web/calcola_without_scrollback.html

check: test

# The whole program timed against the floor program and e printed with MPFR
# and with gp (bench/time_program.sh), then the evaluations in-process, the
# bytes sent to a terminal, and 49999 on one core for an i386 build against
# the amd64 one (bench/i386_against_amd64.sh, in BENCH_DIR-i386). The
# program timed is the one that make build makes; BENCH_DIR holds the
# bench's own build, the same sources with the choice of kernel open to
# CALCOLA_BENCH_KERNEL, and the benchmarks.
BENCH_DIR ?= build-bench
BENCH_RUNS ?= 101
bench:
	@$(call prerequisites,bench,build bench)
	@$(call configure,$(BUILD_DIR),$(release))
	cmake --build $(BUILD_DIR) -j $(JOBS) --target calcola
	@$(call configure,$(BENCH_DIR),$(release) -DCALCOLA_BENCH=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS=-DCALCOLA_BENCH_KERNEL_CHOICE)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bash bench/time_program.sh $(BUILD_DIR)/calcola $(BENCH_DIR) $(BENCH_RUNS)
	@if [ -x $(BENCH_DIR)/bench/spigot_bench ]; then $(BENCH_DIR)/bench/spigot_bench; \
	else echo "the evaluations in-process: not measured (no Google Benchmark: libbenchmark-dev)"; fi
	$(BENCH_DIR)/bench/screen_bytes
	bash bench/i386_against_amd64.sh $(BENCH_DIR) $(BENCH_RUNS)

# The whole test suite, unit tests and end-to-end scripts, on a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; _GLIBCXX_ASSERTIONS adds
# bounds checks on every std::array and std::string subscript, and g++ checks
# conversions of doubles to integers only when asked. The Debian package is
# built from the source, not from a build tree: make test checks it once.
test-sanitize:
	@$(call prerequisites,test-sanitize,build test)
	@$(call configure,$(SANITIZE_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALCOLA_SANITIZE=ON \
		-DCALCOLA_TEST_PACKAGE=OFF "-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS -fsanitize=float-cast-overflow")
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each (clang, build-fuzz).
fuzz:
	@$(call prerequisites,fuzz,build fuzz)
	JOBS=$(JOBS) fuzz/run.sh $(FUZZ_SECONDS)

# The program (stripped), its manual pages, the README, NEWS and the licence.
# What went where, DESTDIR included, and the directories that the install
# created are kept in INSTALL_RECORD for make uninstall.
INSTALL_RECORD ?= $(BUILD_DIR)/installed_files.txt
install: build
	tools/recorded_install.sh install $(BUILD_DIR) "$(abspath $(INSTALL_RECORD))" "$(PREFIX)"

# Removes exactly the files that make install put in place since the last
# make uninstall, then the directories that it created, where nothing else
# has been put in them since.
uninstall:
	@tools/recorded_install.sh uninstall "$(INSTALL_RECORD)"

# The Debian package as Debian builds it, from a copy of this tree:
# dpkg-buildpackage with debian/ (its tests included), then lintian.
# PACKAGE_DIR receives calcola_<version>_<arch>.deb and the rest.
package:
	@$(call prerequisites,package,build test package)
	JOBS=$(JOBS) tools/build_package.sh "$(PACKAGE_DIR)"

# The C++ sources laid out by .clang-format, the house style.
format:
	@$(call prerequisites,format,format)
	find src tests bench fuzz -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) build-*
