# A thin wrapper over CMake: installs what is missing, configures, builds.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
WEB_BUILD ?= build-web

.PHONY: all deps configure build run test bench soak fuzz test-aarch64 clean web web-serve web-test

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program ends with 255 after Esc, its usual way out, and 0 when its
# window is closed: both are success.
run: build
	@$(BUILD)/velmiran $(ARGS); status=$$?; [ $$status -eq 0 ] || [ $$status -eq 255 ] || exit $$status

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build web
	$(BUILD)/velmiran_bench --benchmark_min_time=0.2
	$(BUILD)/julia_bench --benchmark_min_time=0.2
	bench/floor.sh $(BUILD)
	bench/run.sh $(BUILD)
	node bench/web.mjs $(BUILD) $(WEB_BUILD)
	bench/extended.sh $(BUILD)

# Not part of test: 100 million steps and valgrind, about two minutes, and a
# billion cases of the software extended type, a minute or two on all cores.
soak: build
	scripts/soak.sh $(BUILD)

# A clang build in build-fuzz, fuzzed for a minute.
fuzz: deps
	scripts/fuzz.sh

# The browser build: $(WEB_BUILD)/velmiran.html and velmiran-svga.html, one
# self-contained page each, and a node build of the same sources. Debian's
# emscripten finds its JavaScript modules through NODE_PATH.
web: deps
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the pages on 127.0.0.1:8000 until interrupted.
web-serve: web
	node web/serve.mjs $(WEB_BUILD)

# The pages in headless Chromium and the node build, against the native program.
web-test: web build
	VELMIRAN_BUILD=$(BUILD) VELMIRAN_WEB_BUILD=$(WEB_BUILD) node --test web/test/
# The 64-bit ARM cross build in build-aarch64, headless, its tests run under qemu.
test-aarch64: deps
	@cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	    -DVELMIRAN_SDL=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-aarch64 -j $(JOBS)
	cd build-aarch64 && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
