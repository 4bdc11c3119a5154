#!/bin/bash
# The inspector's window on a display of a common size, for both programs:
# when it opens, it and the program's window lie whole on the display and
# apart; resized three times, it lays itself out again each time and shows
# what --inspector-png saves at that size; a --scale that leaves it too
# little room puts it past the display's edge, never over the program's
# window. Screenshots of the display go to
# inspector-room-PROGRAM-SIZE-N.png in the working folder, to look at.
# Usage: inspector_room_test.sh WIDTHxHEIGHT VELMIRAN VELMIRAN_SVGA CLOSE_WINDOW
# Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u

display_size=$1
close_window=$4

. "$(dirname "$0")/xvfb.sh"
need convert import compare

# Sets NAME_X, NAME_Y, NAME_WIDTH, NAME_HEIGHT for window $2.
geometry_of() {
    eval "$(xdotool getwindowgeometry --shell "$2" | sed "s/^/$1_/")"
}

# Waits (up to 20 s) until the inspector shows what a headless run saves at
# its window's size; $1 names the stage.
expect_laid_out() {
    geometry_of view "$inspector"
    local size="${view_WIDTH}x${view_HEIGHT}" differing=""
    "$program" --headless --inspector-png "$work/expected.png" --inspector-size "$size" ||
        fail "$1: a headless run at $size failed"
    for _ in $(seq 100); do
        import -window "$inspector" "$work/shown.png" 2>/dev/null &&
            differing=$(compare -metric AE "$work/shown.png" "$work/expected.png" /dev/null 2>&1)
        [ "$differing" = "0" ] && return 0
        sleep 0.2
    done
    cp "$work/shown.png" "inspector-room-failed.png" 2>/dev/null
    fail "$1: the inspector at $size differs from the headless picture in ${differing:-all} pixels"
}

width=${display_size%x*}
height=${display_size#*x}
for program in "$2" "$3"; do
    name=$(basename "$program")
    # a fresh file for the new server's number, not the last one's
    rm -f "$work/display"
    start_xvfb "${display_size}x24"
    "$program" --inspector >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$name: " | head -n1)
    [ -n "$window" ] || fail "$name: no window appeared; stderr: $(cat "$work/stderr")"
    inspector=$(timeout 20 xdotool search --sync --onlyvisible --name "^$name inspector\$" | head -n1)
    [ -n "$inspector" ] || fail "$name: no inspector appeared; stderr: $(cat "$work/stderr")"
    expect_laid_out "$name as it opened"
    geometry_of main "$window"
    where="$name on $display_size: ${main_WIDTH}x$main_HEIGHT+$main_X+$main_Y and ${view_WIDTH}x$view_HEIGHT+$view_X+$view_Y"
    for w in main view; do
        eval "x=\$${w}_X y=\$${w}_Y right=\$((${w}_X + ${w}_WIDTH)) bottom=\$((${w}_Y + ${w}_HEIGHT))"
        [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ "$right" -le "$width" ] && [ "$bottom" -le "$height" ] ||
            fail "a window is not whole on the display: $where"
    done
    [ $((main_X + main_WIDTH)) -le "$view_X" ] || [ $((view_X + view_WIDTH)) -le "$main_X" ] ||
        fail "the windows overlap: $where"
    import -window root "inspector-room-$name-$display_size-0.png"
    # three sizes within the room it has below its top and right of its left
    room_width=$((width - view_X)) room_height=$((height - view_Y))
    smaller=$((room_width - 24 > 480 ? room_width - 24 : 480))x$((room_height - 40 > 720 ? room_height - 40 : 720))
    n=0
    for size in "$smaller" "400x720" "${room_width}x$room_height"; do
        n=$((n + 1))
        xdotool windowsize "$inspector" "${size%x*}" "${size#*x}" || fail "could not resize to $size"
        expect_laid_out "$name resized to $size"
        [ "${view_WIDTH}x$view_HEIGHT" = "$size" ] ||
            fail "$name: asked for $size, the inspector is ${view_WIDTH}x$view_HEIGHT"
        import -window root "inspector-room-$name-$display_size-$n.png"
    done
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "$name: closing the window ended with status $status"
    [ -s "$work/stderr" ] && fail "$name wrote to stderr: $(cat "$work/stderr")"
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
# A --scale that leaves less room than the least the inspector lays out:
# it still lies beside the program's window, never over it, past the
# display's edge.
if [ "$display_size" = 1366x768 ]; then
    rm -f "$work/display"
    start_xvfb "${display_size}x24"
    "$3" --inspector --scale 1 >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    name=$(basename "$3")
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$name: " | head -n1)
    inspector=$(timeout 20 xdotool search --sync --onlyvisible --name "^$name inspector\$" | head -n1)
    [ -n "$window" ] && [ -n "$inspector" ] || fail "$name --scale 1: no windows; $(cat "$work/stderr")"
    geometry_of main "$window"
    geometry_of view "$inspector"
    where="${main_WIDTH}x$main_HEIGHT+$main_X+$main_Y and ${view_WIDTH}x$view_HEIGHT+$view_X+$view_Y"
    [ "$main_WIDTH" -eq 1024 ] && [ "$view_X" -ge $((main_X + main_WIDTH)) ] && [ "$view_WIDTH" -eq 360 ] ||
        fail "$name --scale 1 on $display_size: $where"
    # the part on the display, laid out for its whole size
    seen="$((width - view_X))x$view_HEIGHT"
    "$3" --headless --inspector-png "$work/expected.png" --inspector-size "${view_WIDTH}x$view_HEIGHT" ||
        fail "a headless run at ${view_WIDTH}x$view_HEIGHT failed"
    convert "$work/expected.png" -crop "$seen+0+0" +repage "$work/expected-seen.png"
    differing=""
    for _ in $(seq 100); do
        import -window root -crop "$seen+$view_X+$view_Y" "$work/root.png" 2>/dev/null &&
            convert "$work/root.png" +repage "$work/shown.png" &&
            differing=$(compare -metric AE "$work/shown.png" "$work/expected-seen.png" /dev/null 2>&1)
        [ "$differing" = 0 ] && break
        sleep 0.2
    done
    [ "$differing" = 0 ] || fail "$name --scale 1: the inspector's part on the display differs in ${differing:-all} pixels"
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
fi
echo "ok: $display_size"
