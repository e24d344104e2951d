# The two set-up commands: `make run` starts the editor, `make test` runs every test.
# Both install what is missing first, so they work on a fresh Debian 12 machine.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# Test cases run side by side, one per core (tests/case_properties.cmake says which run alone).
TEST_JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test test-sanitize deps onnxruntime model build build-sanitize build-fuzz fuzz bench format clean

run: build
	./$(BUILD_DIR)/bin/vexlora $(ARGS)

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(TEST_JOBS)

test-sanitize: build-sanitize
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(TEST_JOBS)

deps:
	scripts/install-deps

# Before CMake configures: the build needs ONNX Runtime's headers (and its library to copy).
onnxruntime: deps
	scripts/fetch-onnxruntime

model: deps
	@if [ -x scripts/fetch-model ]; then scripts/fetch-model $(BUILD_DIR)/bin; fi

build: onnxruntime
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	@$(MAKE) --no-print-directory model BUILD_DIR=$(BUILD_DIR)

build-sanitize: onnxruntime
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVEXLORA_SANITIZE=ON -DVEXLORA_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@$(MAKE) --no-print-directory model BUILD_DIR=$(SANITIZE_DIR)

# The fuzz targets are built by clang (libFuzzer) with AddressSanitizer and UBSan.
build-fuzz: onnxruntime
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVEXLORA_FUZZ=ON -DVEXLORA_BUILD_TESTS=OFF -DVEXLORA_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target vexlora_fuzzers

fuzz: build-fuzz
	fuzz/run-all $(FUZZ_DIR)/bin $(FUZZ_SECONDS)

bench: build
	bench/run-all $(BUILD_DIR)/bin

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
