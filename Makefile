# A thin wrapper over CMake: installs what is missing, configures, builds.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
WEB_BUILD ?= build-web

PREFIX ?= $(HOME)/.local
# The builds' own makes say nothing of the directories they enter.
MAKEFLAGS += --no-print-directory

.PHONY: all deps deps-run deps-web configure configure-programs build programs run install test \
	bench soak fuzz test-aarch64 clean web web-serve web-test deb test-deb

all: build

# Three sets of Debian packages: the programs', the tests' as well, and the
# browser tests' driver from the lock file besides (scripts/install-deps.sh).
deps-run:
	@scripts/install-deps.sh run

deps:
	@scripts/install-deps.sh test

deps-web:
	@scripts/install-deps.sh all

# A new build tree for the programs alone goes without the tests, whose
# packages make run does not install; a tree that has them keeps them.
configure-programs: deps-run
	@cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) \
	    $(CMAKE_FLAGS) >/dev/null

programs: configure-programs
	@cmake --build $(BUILD) -j $(JOBS) --target velmiran velmiran-svga

configure: deps
	@cmake -S . -B $(BUILD) -DBUILD_TESTING=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program ends with 255 after Esc, its usual way out, and 0 when its
# window is closed: both are success.
run: programs
	@$(BUILD)/velmiran $(ARGS); status=$$?; [ $$status -eq 0 ] || [ $$status -eq 255 ] || exit $$status

# The programs under PREFIX: bin, the window's module in lib/velmiran, the
# driver file in share/velmiran, where the installed programs look for them,
# and in share the manual pages, bash completion, desktop entry and icons.
install: deps-run
	@cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) \
	    -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target velmiran velmiran-svga velmiran-pages
	@cmake --install $(BUILD)

# The Debian package in build-deb, built by dpkg-buildpackage from a copy of
# the tree and checked by lintian; test-deb installs it in a clean bookworm
# root and runs it there (as root: debootstrap and chroot).
deb:
	@scripts/install-deps.sh deb
	JOBS=$(JOBS) scripts/make-deb.sh build-deb

test-deb: deps
	JOBS=$(JOBS) scripts/test-deb.sh build-deb

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps-web build web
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

# Serves the pages on port 8000 until interrupted, on HOST: 127.0.0.1 by
# default, HOST=0.0.0.0 for every network of the machine (a classroom's),
# HOST=:: for every one over IPv6 as well.
HOST ?= 127.0.0.1
web-serve: web
	node web/serve.mjs $(WEB_BUILD) 8000 '$(HOST)'

# The pages in headless Chromium and the node build, against the native program.
web-test: deps-web web build
	VELMIRAN_BUILD=$(BUILD) VELMIRAN_WEB_BUILD=$(WEB_BUILD) node --test web/test/
# The 64-bit ARM cross build in build-aarch64, headless, its tests run under qemu.
test-aarch64: deps
	@cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	    -DVELMIRAN_SDL=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-aarch64 -j $(JOBS)
	cd build-aarch64 && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
