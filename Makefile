# Front door: `make run` starts the calculator, `make test` runs every test.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all build run test bench fuzz test-sanitize clean

all: build

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/calcola

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Straight and fast evaluation side by side, then the whole program timed.
bench:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALCOLA_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	$(BUILD_DIR)/bench/spigot_bench
	$(BUILD_DIR)/bench/screen_bytes
	bash bench/time_program.sh $(BUILD_DIR)

# The whole test suite, unit tests and end-to-end scripts, on a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; _GLIBCXX_ASSERTIONS adds
# bounds checks on every std::array and std::string subscript, and g++ checks
# conversions of doubles to integers only when asked.
$(SANITIZE_DIR)/build.ninja:
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALCOLA_SANITIZE=ON \
		"-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS -fsanitize=float-cast-overflow"

test-sanitize: $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each (clang, build-fuzz).
fuzz:
	JOBS=$(JOBS) fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) build-*
