# Quick start: `make run` builds and starts the program, `make test` builds
# and runs every test. Both install missing Debian packages first.

JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
WINDOWS_BUILD := build-windows
WEB_BUILD := build-web
WEB_TEST_BUILD := build-web-tests

.PHONY: all setup build run test test-asan fuzz random-keys install clean
.PHONY: setup-package package package-windows test-package
.PHONY: setup-windows windows test-windows
.PHONY: setup-web web test-web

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

# The unit tests once, the end-to-end flows through wine's console with
# retries; every retry is announced (scripts/windows_tests.sh says when).
test-windows: build windows
	sh scripts/windows_tests.sh $(WINDOWS_BUILD) $(JOBS)

# The page: Debian's emscripten builds the program into one
# self-contained siftsort.html (works from file://) and a folder for a
# static host. emcc finds its Node modules (acorn) through NODE_PATH.
# pyftsubset, which subsets the screen font, is in fonttools; the page's
# tests install puppeteer-core with npm.
WEB_PACKAGES := emscripten binaryen nodejs npm fonts-dejavu-core python3-fonttools fonttools chromium xvfb xdotool
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs

setup-web: setup
	@bash scripts/setup.sh $(WEB_PACKAGES)

web: setup-web
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page: $(WEB_BUILD)/siftsort.html; for a static host: $(WEB_BUILD)/site/"

# That every program the build and tests run comes from a package the
# set-up installs; the unit tests built for wasm and run under Node, then
# the page in Chromium: headless, and headed under Xvfb for the keys a
# browser keeps.
test-web: build web
	bash tests/web/check_setup.sh $$(bash scripts/setup.sh --list $(WEB_PACKAGES))
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_TEST_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(WEB_TEST_BUILD) --output-on-failure -j $(JOBS)
	bash tests/web/run.sh $(BUILD) $(WEB_BUILD)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD) $(WINDOWS_BUILD) $(WEB_BUILD) $(WEB_TEST_BUILD)

# Packaging: the Debian package and the Windows zip, named with the
# project version of CMakeLists.txt.
VERSION := $(shell sed -n 's/^project(siftsort VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
PACKAGE_BUILD := build-package
DEB := siftsort_$(VERSION)_amd64.deb
WINDOWS_ZIP := siftsort-$(VERSION)-windows-x86_64.zip
# The hardening Debian expects of packaged binaries.
HARDENING_CXXFLAGS := -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fPIE
HARDENING_LDFLAGS := -pie -Wl,-z,relro,-z,now

setup-package: setup
	@bash scripts/setup.sh dpkg-dev lintian man-db bash-completion zip unzip bsdextrautils groff-base

package: setup-package
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  "-DCMAKE_CXX_FLAGS=$(HARDENING_CXXFLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(HARDENING_LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/package/*.deb
	cd $(PACKAGE_BUILD) && cpack
	cp $(PACKAGE_BUILD)/package/$(DEB) .
	@echo "Built $(DEB)"

# The two programs from `make windows`, the README and both manuals as
# text with DOS line ends.
package-windows: setup-package windows
	bash packaging/windows-zip.sh $(WINDOWS_ZIP) \
	  $$(find build-windows -name siftsort.exe -print -quit) \
	  $$(find build-windows -name siftsort-tool.exe -print -quit)

# Builds, lints, installs and removes the package, and checks the zip when
# the Windows build exists. It installs a system package, so it is not
# part of `make test`.
test-package: package
	bash tests/package/package_test.sh $(DEB) $(VERSION)
