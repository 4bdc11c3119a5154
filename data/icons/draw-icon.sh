#!/bin/sh
# Draws the icon as the program draws its screen: the set's outline and the
# trail of the orbit of c = -0.5 + 0.56i, a five-pointed star, in the
# palette's colours, taken from the trace of a headless run.
# Usage: draw-icon.sh PATH/TO/velmiran > velmiran.svg
set -e
[ $# -eq 1 ] || {
    echo "usage: draw-icon.sh PATH/TO/velmiran" >&2
    exit 2
}
trace=$(mktemp "${TMPDIR:-/tmp}/velmiran-icon.XXXXXX")
trap 'rm -f "$trace"' EXIT
"$1" --headless --keys "c:-0.5,0.56 S*16" --trace "$trace"
awk -F'[(), ]+' '
BEGIN {
    split("000000 0000AA 00AA00 00AAAA AA0000 AA00AA AA5500 AAAAAA " \
          "555555 5555FF 55FF55 55FFFF FF5555 FF55FF FFFF55 FFFFFF", palette, " ")
    pi = atan2(0, -1)
}
function rgb(colour) { return "#" palette[colour + 1] }
# BGI angles run anticlockwise from three o clock, with y growing downwards.
function at(x, y, r, degrees) {
    return sprintf("%.2f %.2f", x + r * cos(degrees * pi / 180), y - r * sin(degrees * pi / 180))
}
$1 == "setcolor" { colour = $2 }
$1 == "outtextxy" { outline_done = 1 }
$1 == "ellipse" && !outline_done {
    sweep = ($5 - $4 + 360) % 360
    if (sweep == 0) sweep = 360
    arcs = arcs sprintf("M%s A%d %d 0 %d 0 %s ", at($2, $3, $6, $4), $6, $7, sweep > 180,
                        at($2, $3, $6, $4 + sweep - (sweep == 360) * 0.01))
}
$1 == "line" && !outline_done {
    axes = axes sprintf("M%d %d L%d %d ", $2, $3, $4, $5)
    outline_colour = colour
}
# The last sixteen lines are the trail as the final screen shows it, oldest first.
$1 == "line" && outline_done {
    n++
    trail[n % 16] = sprintf("<path stroke=\"%s\" d=\"M%d %d L%d %d\"/>", rgb(colour), $2, $3, $4, $5)
    black[n % 16] = colour == 0
}
END {
    print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"91 89 288 288\">"
    print "<title>Velmiran</title>"
    print "<rect x=\"91\" y=\"89\" width=\"288\" height=\"288\" rx=\"36\" fill=\"#000000\"/>"
    print "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    printf "<path stroke=\"%s\" stroke-width=\"5\" d=\"%s%s\"/>\n", rgb(outline_colour), axes, arcs
    print "<g stroke-width=\"6\">"
    for (i = n + 1; i <= n + 16; i++)
        if (!black[i % 16]) print trail[i % 16]
    print "</g>"
    print "</g>"
    print "</svg>"
}' "$trace"
