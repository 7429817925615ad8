# Front door: `make run` starts the calculator, `make test` runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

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

clean:
	rm -rf $(BUILD_DIR) build-*
