#!/bin/sh
# An installed tree moved to another prefix than the one configured
# (cmake --install --prefix) finds its driver file and its window module
# beside itself, in ../share/velmiran and ../lib/velmiran.
# Usage: install_test.sh BUILD_DIR
set -u
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix="$work/moved prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
[ -x "$prefix/bin/velmiran-svga" ] || fail "no program in $prefix/bin"
[ ! -e "$prefix/bin/SVGA16.BGI" ] || fail "the driver file was installed beside the program"

"$prefix/bin/velmiran-svga" --headless --keys s --png "$work/screen.png" 2>"$work/stderr" ||
    fail "the moved program did not run: $(cat "$work/stderr")"
[ -s "$work/screen.png" ] || fail "the moved program saved no picture"

# With no display the module, once found and loaded, is what says so.
module=$(find "$prefix" -name velmiran-sdl.so)
if [ -n "$module" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/velmiran" --keys s 2>"$work/stderr"
    [ "$(cat "$work/stderr")" = "velmiran: cannot open a window: no display found; use --headless to run without a display" ] ||
        fail "the moved program did not load its module: $(cat "$work/stderr")"
fi
echo "ok: the moved install runs"
