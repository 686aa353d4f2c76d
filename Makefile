# The two everyday commands: `make run` and `make test`. Both install what is missing,
# configure build/ and build what they need; nothing else needs to be set up by hand.
# `make package` builds the Debian package.
BUILD     ?= build
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test package bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds the program alone, not the tests, and starts it; under a virtual display when
# this machine has none.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zcn-converter
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/bin/zcn-converter; \
	else \
	  xvfb-run -a $(BUILD)/bin/zcn-converter; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Release build without the tests, hardened with Debian's build flags, packed by CPack;
# the package is left in the top folder.
PACKAGE_BUILD := build-package
package:
	@scripts/install-deps --package
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DZCN_BUILD_TESTS=OFF \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@cd $(PACKAGE_BUILD) && cpack -G DEB -B $(CURDIR)/$(PACKAGE_BUILD)/deb >/dev/null
	@cp $(PACKAGE_BUILD)/deb/zcn-converter_*.deb .
	@ls zcn-converter_*.deb

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZCN_BUILD_BENCH=ON -DZCN_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@build-bench/bin/zcn-bench

FUZZ_SECONDS ?= 600
fuzz:
	@scripts/install-deps --fuzz
	@CXX=clang++ cmake -S . -B build-fuzz -DZCN_BUILD_FUZZ=ON -DZCN_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target zcn-fuzz
	@mkdir -p build-fuzz/corpus
	@build-fuzz/bin/zcn-fuzz -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus build-fuzz/bin/seeds

clean:
	rm -rf $(BUILD) build-bench build-fuzz build-asan build-tsan $(PACKAGE_BUILD) zcn-converter_*.deb
