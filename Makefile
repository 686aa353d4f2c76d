# The two everyday commands: `make run` and `make test`. Both install what is missing,
# configure build/ and build what they need; nothing else needs to be set up by hand.
# `make package` builds the Debian package, `make windows` the Windows build. Each
# configuration is a preset of CMakePresets.json, with its build folder: default (build/),
# package, windows, bench and fuzz.
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test package windows bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset default $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

# Builds the program alone, not the tests, and starts it; under a virtual display when
# this machine has none.
run: configure
	@cmake --build --preset program -j $(JOBS)
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  build/bin/zcn-converter; \
	else \
	  xvfb-run -a build/bin/zcn-converter; \
	fi

test: build
	@ctest --preset default -j $(JOBS)

# Release build without the tests, hardened with Debian's build flags, packed by CPack;
# the package is left in the top folder. The flags come from dpkg-buildflags at build
# time, so they are passed here rather than written into the preset.
PACKAGE_BUILD := build-package
package:
	@scripts/install-deps --package
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  cmake --preset package \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build --preset package -j $(JOBS)
	@cd $(PACKAGE_BUILD) && cpack -G DEB -B $(CURDIR)/$(PACKAGE_BUILD)/deb >/dev/null
	@cp $(PACKAGE_BUILD)/deb/zcn-converter_*.deb .
	@ls zcn-converter_*.deb

# The core, zcn-convert.exe and the core's tests for Windows, cross-built with MinGW-w64
# and statically linked (the windows preset, in build-windows/); ctest --preset windows
# runs the tests under Wine, and scripts/check-windows does all that and more.
windows:
	@scripts/install-deps --windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@build-bench/bin/zcn-bench
	@xvfb-run -a -s "-screen 0 1280x1024x24" \
	  build-bench/bin/zcn-startup-bench build-bench/bin/zcn-converter build-bench/bin/zcn-bare-window

# Runs the fuzz target for FUZZ_SECONDS and ends with the rate libFuzzer reported, in the
# bench's summary form; the log stays in build-fuzz/fuzz.log and the fuzzer's exit status
# is make's.
FUZZ_SECONDS ?= 600
fuzz:
	@scripts/install-deps --fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@mkdir -p build-fuzz/corpus
	@{ build-fuzz/bin/zcn-fuzz -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus build-fuzz/bin/seeds \
	    2>&1; echo $$? >build-fuzz/fuzz.status; } | tee build-fuzz/fuzz.log
	@sed -n 's|^#[0-9]*[[:space:]]*DONE .* exec/s: \([0-9]*\) .*|fuzz_exec_per_s: \1 (>= 1000)|p' \
	  build-fuzz/fuzz.log
	@exit $$(cat build-fuzz/fuzz.status)

clean:
	rm -rf build build-bench build-fuzz build-asan build-tsan build-windows $(PACKAGE_BUILD) zcn-converter_*.deb
