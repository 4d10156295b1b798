# Quick start: `make run` builds and starts the program, `make test` builds
# and runs every test. Both install missing Debian packages first.

JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan

.PHONY: all setup build run test test-asan fuzz random-keys install clean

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

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
