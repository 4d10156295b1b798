# Quick start: `make run` builds and starts the program, `make test` builds
# and runs every test. Both install missing Debian packages first.

JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
WINDOWS_BUILD := build-windows

.PHONY: all setup build run test test-asan fuzz random-keys install clean setup-windows windows test-windows

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/Makefile: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: setup $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/siftsort $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again, built with the address and undefined-behaviour
# sanitizers.
test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSIFTSORT_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Fuzzes the data file reader for FUZZ_SECONDS (60 unless set).
FUZZ_SECONDS ?= 60
fuzz: setup
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# A long random-key run through the whole program; prints the keys tried.
KEYS ?= 20000000
random-keys: build
	RANDOM_KEYS=$(KEYS) ./$(BUILD)/tests/random_keys_test

# The Windows console build: static siftsort.exe and siftsort-tool.exe,
# cross-compiled with mingw-w64 and tested under wine. The native build is
# there to check that both save the same bytes for the same keys.
setup-windows: setup
	@bash scripts/setup.sh --windows

windows: setup-windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DSIFTSORT_NATIVE=$(abspath $(BUILD))/siftsort
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: build windows
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WINDOWS_BUILD)
