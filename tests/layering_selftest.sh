#!/bin/bash
# The include check against a small house of three rooms: it passes the
# house as it stands, and fails, naming the file, on each way of spelling a
# forbidden include, in a file that git has never seen.
# Usage: layering_selftest.sh LAYERING_SH
set -u
check=$1
house=$(mktemp -d "${TMPDIR:-/tmp}/layering.XXXXXX") || exit 1
trap 'rm -rf "$house"' EXIT

mkdir -p "$house"/docs "$house"/src/low "$house"/src/high "$house"/src/window "$house"/build
cat >"$house/docs/architecture.md" <<'EOF'
<!-- includes -->
| folder | may include | display libraries |
|---|---|---|
| `src/low` | — | — |
| `src/high` | `src/low` | — |
| `src/window` | `src/low` | `SDL` |
<!-- end includes -->
EOF
echo '#pragma once' >"$house/src/low/low.h"
echo '#pragma once' >"$house/src/high/high.h"
printf '#include "high.h"\n#include "low.h"\n#include <cstdio>\n#include "generated.h"\n' >"$house/src/high/high.cpp"
printf '#include <SDL.h>\n#include "low.h"\n' >"$house/src/window/window.cpp"
echo '[]' >"$house/build/compile_commands.json"

failed=0
"$check" "$house" "$house/build" >"$house/out" 2>&1 ||
    { echo "FAIL: the check refuses the house as it stands: $(cat "$house/out")"; failed=1; }

# file, then the line it holds; each must be refused
while IFS='|' read -r file line; do
    printf '%s\n' "$line" >"$house/$file"
    if "$check" "$house" "$house/build" >"$house/out" 2>&1; then
        echo "FAIL: $file holding '$line' passes"
        failed=1
    elif ! grep -q "^$file" "$house/out"; then
        echo "FAIL: $file holding '$line' is refused without being named: $(cat "$house/out")"
        failed=1
    fi
    rm "$house/$file"
done <<'EOF'
src/low/bad.cpp|#include "high.h"
src/low/bad.cpp|# include "high.h"
src/low/bad.cpp|#include"high.h"
src/low/bad.cpp|  #  include "high.h" // indented
src/low/bad.cpp|#include <high.h>
src/low/bad.cpp|#include "../high/high.h"
src/low/bad.h|#include "high.h"
src/low/bad.cpp|#include "SDL.h"
src/low/bad.cpp|#include <SDL2/SDL.h>
src/low/bad.cpp|#include <SDL_syswm.h>
src/low/bad.cpp|#include <X11/Xlib.h>
src/low/bad.cpp|#include <GL/gl.h>
src/low/bad.cpp|#include <EGL/egl.h>
src/low/bad.cpp|#include <vulkan/vulkan.h>
src/low/bad.cpp|#include <wayland-client.h>
src/low/bad.cpp|#include <xcb/xcb.h>
src/low/bad.cpp|#include <emscripten.h>
src/window/bad.cpp|#include <X11/Xlib.h>
src/other.cpp|#include <cstdio>
EOF

# Two headers of one name: an include of it cannot say which room it means.
echo '#pragma once' >"$house/src/low/high.h"
echo '#include "high.h"' >"$house/src/window/either.cpp"
if "$check" "$house" "$house/build" >"$house/out" 2>&1 || ! grep -q 'names 2 headers' "$house/out"; then
    echo "FAIL: an include naming two headers is not refused as such: $(cat "$house/out")"
    failed=1
fi
rm "$house/src/low/high.h" "$house/src/window/either.cpp"

# A source the build compiles from a folder outside those searched.
mkdir -p "$house/lib"
echo '#include <cstdio>' >"$house/lib/extra.cpp"
printf '[\n{\n  "directory": "%s",\n  "command": "c++ -c lib/extra.cpp",\n  "file": "%s"\n}\n]\n' \
    "$house/build" "$house/lib/extra.cpp" >"$house/build/compile_commands.json"
"$check" "$house" "$house/build" >"$house/out" 2>&1 && { echo "FAIL: a compiled source outside the table passes"; failed=1; }
grep -q '^lib/extra.cpp' "$house/out" || { echo "FAIL: the compiled source is not named: $(cat "$house/out")"; failed=1; }
exit $failed
