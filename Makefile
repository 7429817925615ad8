# Front door: `make run` starts the calculator, `make test` runs every test.
BUILD_DIR ?= build
WEB_DIR ?= build-web
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# make install PREFIX=/usr DESTDIR=/tmp/root (CMAKE_INSTALL_PREFIX works too;
# without either, the prefix the build was configured with, /usr/local).
PREFIX ?= $(CMAKE_INSTALL_PREFIX)

.PHONY: all build run test web web-bench bench fuzz test-sanitize install uninstall package format clean

all: build

# $(call require,COMMAND,TARGET,PACKAGE): stops TARGET with one line saying
# what to install when COMMAND is missing.
require = command -v $(1) > /dev/null || { echo "make $(2) needs $(1): apt-get install $(3)" >&2; exit 1; }
# $(call require_found,FLAG,DIRECTORY,TARGET,WHAT,PACKAGE): the same for a
# library that CMake looks for; the tree is configured once more first, in
# case the library has been installed since.
require_found = grep -q '^$(1):INTERNAL=\(1\|TRUE\|ON\)$$' $(2)/CMakeCache.txt || \
	{ cmake $(2) > /dev/null && grep -q '^$(1):INTERNAL=\(1\|TRUE\|ON\)$$' $(2)/CMakeCache.txt; } || \
	{ echo "make $(3) needs $(4): apt-get install $(5)" >&2; exit 1; }
require_build_tools = $(call require,cmake,$(1),cmake) && $(call require,ninja,$(1),ninja-build) && \
	$(call require,$${CXX:-c++},$(1),g++)
# The end-to-end tests drive a terminal (tmux), render the manual page (groff)
# and build the Debian package (dpkg-shlibdeps, file).
require_test_tools = $(call require,tmux,$(1),tmux) && $(call require,groff,$(1),groff-base) && \
	$(call require,dpkg-shlibdeps,$(1),dpkg-dev) && $(call require,file,$(1),file)

# The web page: Debian's clang for WebAssembly with WASI's C library and
# libc++, lld, binaryen's wasm-opt; the browser test drives Chromium.
require_file = test -e $(1) || { echo "make $(2) needs $(3): apt-get install $(4)" >&2; exit 1; }
require_web_tools = $(call require,cmake,$(1),cmake) && $(call require,ninja,$(1),ninja-build) && \
	$(call require,clang++-14,$(1),clang-14) && $(call require,wasm-ld-14,$(1),lld-14) && \
	$(call require,llvm-ar-14,$(1),llvm-14) && $(call require,wasm-opt,$(1),binaryen) && \
	$(call require_file,/usr/lib/wasm32-wasi/libc.a,$(1),WASI's C library,wasi-libc) && \
	$(call require_file,/usr/lib/wasm32-wasi/libc++.a,$(1),libc++ for WebAssembly,libc++-14-dev-wasm32) && \
	$(call require_file,/usr/lib/wasm32-wasi/libc++abi.a,$(1),libc++abi for WebAssembly,libc++abi-14-dev-wasm32) && \
	$(call require_file,$$(clang++-14 -print-resource-dir)/lib/wasi/libclang_rt.builtins-wasm32.a,$(1),\
		the compiler's WebAssembly run time,libclang-rt-14-dev-wasm32)
require_browser_tools = $(call require,chromium,$(1),chromium) && $(call require,chromedriver,$(1),chromium-driver) && \
	{ /usr/bin/python3 -c 'import selenium' 2> /dev/null || \
		{ echo "make $(1) needs Selenium for /usr/bin/python3: apt-get install python3-selenium" >&2; exit 1; }; }

$(BUILD_DIR)/build.ninja:
	@$(call require_build_tools,build)
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/calcola

test: $(BUILD_DIR)/build.ninja
	@$(call require_found,CALCOLA_HAVE_GTEST,$(BUILD_DIR),test,GoogleTest,libgtest-dev)
	@$(call require_test_tools,test)
	@$(call require_browser_tools,test)
	$(MAKE) --no-print-directory web
	cmake --build $(BUILD_DIR) -j $(JOBS)
	CALCOLA_WEB_PAGE=$(abspath $(WEB_DIR))/calcola.html ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The program in a web page, one file that needs nothing beside it:
# $(WEB_DIR)/calcola.html, to open from disk or to serve from any web server.
$(WEB_DIR)/build.ninja:
	@$(call require_web_tools,web)
	cmake -S . -B $(WEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/wasm32_wasi_toolchain.cmake)

web: $(WEB_DIR)/build.ninja
	cmake --build $(WEB_DIR) -j $(JOBS)

# The one-thread evaluation of 49999 in the page (headless Chromium) against
# the native one, the same timing code on both sides.
web-bench: $(BUILD_DIR)/build.ninja web
	@$(call require_browser_tools,web-bench)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target evaluation_timing
	/usr/bin/python3 bench/web/compare.py $(BUILD_DIR)/bench/web/evaluation_timing $(WEB_DIR)/bench/web/evaluation.html

# Straight and fast evaluation side by side, then the whole program timed.
bench:
	@$(call require_build_tools,bench)
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALCOLA_BENCH=ON
	@$(call require_found,CALCOLA_HAVE_BENCHMARK,$(BUILD_DIR),bench,Google Benchmark,libbenchmark-dev)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	$(BUILD_DIR)/bench/spigot_bench
	$(BUILD_DIR)/bench/screen_bytes
	bash bench/time_program.sh $(BUILD_DIR)

# The whole test suite, unit tests and end-to-end scripts, on a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; _GLIBCXX_ASSERTIONS adds
# bounds checks on every std::array and std::string subscript, and g++ checks
# conversions of doubles to integers only when asked.
$(SANITIZE_DIR)/build.ninja:
	@$(call require_build_tools,test-sanitize)
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALCOLA_SANITIZE=ON \
		"-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS -fsanitize=float-cast-overflow"

test-sanitize: $(SANITIZE_DIR)/build.ninja
	@$(call require_found,CALCOLA_HAVE_GTEST,$(SANITIZE_DIR),test-sanitize,GoogleTest,libgtest-dev)
	@$(call require_test_tools,test-sanitize)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each (clang, build-fuzz).
fuzz:
	@$(call require,cmake,fuzz,cmake) && $(call require,ninja,fuzz,ninja-build) && \
		$(call require,clang++,fuzz,clang libclang-rt-14-dev)
	JOBS=$(JOBS) fuzz/run.sh $(FUZZ_SECONDS)

# The program, its manual page, the README and the licence. What went where,
# DESTDIR included, is kept in INSTALL_RECORD for make uninstall: CMake's own
# install_manifest.txt leaves DESTDIR out and is written again by every
# install, make package's too.
INSTALL_RECORD ?= $(BUILD_DIR)/installed_files.txt
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix "$(PREFIX)")
	sed 's|^|$(if $(DESTDIR),$(abspath $(DESTDIR)))|' $(BUILD_DIR)/install_manifest.txt | \
		sort -u - $(wildcard $(INSTALL_RECORD)) -o "$(INSTALL_RECORD)"

# Removes exactly the files that make install put in place since the last
# make uninstall, then the program's own documentation directories if nothing
# else is left in them.
uninstall:
	@test -f "$(INSTALL_RECORD)" || \
		{ echo "make uninstall: no record of an install in $(INSTALL_RECORD)" >&2; exit 1; }
	xargs -d '\n' rm -fv < "$(INSTALL_RECORD)"
	sed -n 's|/README\.md$$||p' "$(INSTALL_RECORD)" | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty
	rm -f "$(INSTALL_RECORD)"

# calcola_<version>_<arch>.deb in the build directory.
package: build
	@$(call require,dpkg-shlibdeps,package,dpkg-dev) && $(call require,file,package,file)
	cd $(BUILD_DIR) && cpack -G DEB

# The C++ sources laid out by .clang-format, the house style.
format:
	@$(call require,clang-format,format,clang-format)
	find src tests bench fuzz -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) build-*
