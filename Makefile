# A thin wrapper over CMake: installs what is missing, configures, builds.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
WEB_BUILD ?= build-web

.PHONY: all deps configure build run test bench soak fuzz clean web web-serve web-test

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
	bench/floor.sh $(BUILD)
	bench/run.sh $(BUILD)
	node bench/web.mjs $(BUILD) $(WEB_BUILD)

# Not part of test: 100 million steps and valgrind, about two minutes.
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

clean:
	rm -rf $(BUILD)
