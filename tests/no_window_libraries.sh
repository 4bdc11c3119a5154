#!/bin/sh
# Fails when any of the given binaries loads SDL2 or Xlib.
# Usage: no_window_libraries.sh BINARY...
status=0
for binary in "$@"; do
    libraries=$(ldd "$binary") || { echo "FAIL: ldd cannot read $binary"; exit 1; }
    found=$(echo "$libraries" | grep -E 'libSDL2|libX11')
    if [ -n "$found" ]; then
        echo "FAIL: $binary links a windowing library:"
        echo "$found"
        status=1
    fi
done
exit $status
