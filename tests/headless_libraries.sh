#!/bin/sh
# A headless run loads no windowing library: the window backend's module, and
# SDL and Xlib with it, are loaded only when a window is asked for.
# Usage: headless_libraries.sh PROGRAM...
status=0
for program in "$@"; do
    loaded=$(LD_DEBUG=files "$program" --headless --keys Esc 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u)
    [ -n "$loaded" ] || { echo "FAIL: LD_DEBUG listed nothing for $program"; exit 1; }
    found=$(echo "$loaded" | grep -E 'velmiran-sdl|libSDL2|libX11')
    if [ -n "$found" ]; then
        echo "FAIL: a headless run of $program loads:"
        echo "$found"
        status=1
    fi
    echo "$program headless: $(echo "$loaded" | wc -l) shared libraries"
done
exit $status
