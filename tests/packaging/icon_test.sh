#!/bin/sh
# The icon is the program's own picture: drawn again from a run of the
# program it matches the committed SVG, and each committed PNG is that SVG
# rendered at its size.
# Usage: icon_test.sh SOURCE_DIR VELMIRAN
icons=$1/data/icons
velmiran=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/icon_test.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT

status=0
"$icons/draw-icon.sh" "$velmiran" >"$tmp/drawn.svg" || { echo "FAIL: draw-icon.sh failed"; exit 1; }
diff -u "$icons/velmiran.svg" "$tmp/drawn.svg" || {
    echo "FAIL: the program no longer draws data/icons/velmiran.svg (draw-icon.sh makes it)"
    status=1
}
for size in 16 32 48 64 128 256; do
    png=$icons/velmiran-$size.png
    got=$(identify -format '%wx%h' "$png") || { status=1; continue; }
    [ "$got" = "${size}x$size" ] || { echo "FAIL: $png is $got"; status=1; }
    rsvg-convert -w "$size" -h "$size" "$icons/velmiran.svg" -o "$tmp/$size.png"
    # compare prints the number of pixels that differ by more than the fuzz
    differ=$(compare -metric AE -fuzz 2% "$png" "$tmp/$size.png" null: 2>&1)
    [ "$differ" = 0 ] || { echo "FAIL: $png differs from the SVG in $differ pixels"; status=1; }
done
exit $status
