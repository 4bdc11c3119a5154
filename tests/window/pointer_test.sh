#!/bin/bash
# Drives the real window under Xvfb with real pointer events.
# Usage: pointer_test.sh CASE VELMIRAN
#   click      clicks, a key after one, a drag and a click on the status line give
#              the screens of the same clicks in a headless key script
#   letterbox  in a fullscreen window the pointer is mapped through the letterbox
#   cga        and through the stretch of the CGA adapter's 320 x 200 screen
#   wheel      the wheel walks the pace's 1-2-5 ladder; the title shows it and c, the
#              mode, the display and a pause, from the start
#   paced      automatic mode at a slow pace uses next to no CPU
# Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u

case_name=$1
velmiran=$2

. "$(dirname "$0")/xvfb.sh"

# Starts the X server, with the image tools the checks use.
start_x() {
    need convert import compare
    start_xvfb
}

# Starts the program in a window with options "$@" and sets window to its id.
start_window() {
    "$velmiran" "$@" >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n1)
    [ -n "$window" ] || fail "no window appeared; stderr: $(cat "$work/stderr")"
}

# xdotool's pointer commands on the window, in its own coordinates.
pointer() {
    xdotool "$@" || fail "xdotool could not $*"
}

click_at() {
    pointer mousemove --window "$window" --sync "$1" "$2" click 1
}


# The screen a headless run of the key script $1 ends on (more options: the
# rest), as the window shows it: ${shown:-640x480} in a ${window_size:-640x480} window.
headless_png() {
    "$velmiran" --headless --keys "$1" --png "$work/headless.png" "${@:2}" ||
        fail "headless run with keys \"$1\" failed"
    convert "$work/headless.png" -filter point -resize "${shown:-640x480}!" \
        -background black -gravity center -extent "${window_size:-640x480}" "$work/expected.png"
}

# Waits (up to 20 s) until the window shows what a headless run of $1 ends on.
expect_screen_of() {
    headless_png "$@"
    local differing=""
    for _ in $(seq 100); do
        import -window "$window" "$work/window.png" 2>/dev/null &&
            differing=$(compare -metric AE "$work/window.png" "$work/expected.png" /dev/null 2>&1)
        [ "$differing" = "0" ] && return 0
        sleep 0.2
    done
    cp "$work/window.png" "pointer-$case_name-failed.png" 2>/dev/null
    fail "after \"$1\" the window differs from the headless screen in ${differing:-all} pixels" \
        "(the window is in pointer-$case_name-failed.png)"
}

# Waits (up to 10 s) until the window's title is $1.
expect_title() {
    local title=""
    for _ in $(seq 50); do
        title=$(xdotool getwindowname "$window" 2>/dev/null)
        [ "$title" = "$1" ] && return 0
        sleep 0.2
    done
    fail "the title is \"$title\", not \"$1\""
}

end_program() {
    # the window may be gone before the key comes up
    xdotool key --window "$window" Escape 2>/dev/null
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    wait "$program_pid"
    local status=$?
    program_pid=""
    [ "$status" -eq 255 ] || fail "Esc ended the program with status $status; stderr: $(cat "$work/stderr")"
}

cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$program_pid/stat"
}

case "$case_name" in
click)
    start_x
    start_window --scale 1
    click_at 426 93
    expect_screen_of "click:426,93"
    press Right
    expect_screen_of "click:426,93 Right"
    # a drag, and then a click on the status line, which does nothing
    pointer mousemove --window "$window" --sync 127 350 mousedown 1
    pointer mousemove --window "$window" --sync 130 352
    pointer mousemove --window "$window" --sync 140 360 mouseup 1
    click_at 300 475
    press s
    expect_screen_of "click:426,93 Right click:127,350 drag:130,352 drag:140,360 s"
    end_program
    ;;
letterbox)
    # 1280 x 1024 shows the picture at 1280 x 960, 32 rows down: window pixel
    # (2x, 2y + 32) shows screen pixel (x, y); the black band above is off the screen.
    start_x
    shown=1280x960
    window_size=1280x1024
    start_window --fullscreen
    click_at 852 218
    expect_screen_of "click:426,93"
    click_at 700 10
    click_at 254 732
    expect_screen_of "click:426,93 click:127,350"
    end_program
    ;;
cga)
    # 320 x 200 stretched to 640 x 480 (--scale counts the screen's pixels across):
    # window column 424 samples screen column 212 (849 / 4 = 212.25), window row
    # 89 screen row 37 (179 * 200 / 960 = 37.3).
    start_x
    start_window --scale 2 --adapter cga
    click_at 424 89
    expect_screen_of "click:212,37" --adapter cga
    end_program
    ;;
wheel)
    start_x
    start_window --scale 1 --rate 100
    # from the start the title has c, the mode, the trail and the pace
    expect_title "velmiran: c = 0 + 0i, manual, lines, 100 steps/s"
    press A
    expect_title "velmiran: c = 0 + 0i, automatic, lines, 100 steps/s"
    pointer mousemove --window "$window" --sync 100 100 click 4
    expect_title "velmiran: c = 0 + 0i, automatic, lines, 200 steps/s"
    pointer click --repeat 3 5
    expect_title "velmiran: c = 0 + 0i, automatic, lines, 20 steps/s"
    press p
    expect_title "velmiran: c = 0 + 0i, automatic, points, 20 steps/s"
    press q
    expect_title "velmiran: c = 0 + 0i, automatic, points, 20 steps/s, paused"
    press s
    expect_title "velmiran: c = 0 + 0i, automatic, points, 20 steps/s"
    # down to 1 step a second and no further, then up the 1-2-5 ladder to full speed
    pointer click --repeat 6 5
    expect_title "velmiran: c = 0 + 0i, automatic, points, 1 step/s"
    pointer click --repeat 12 4
    expect_title "velmiran: c = 0 + 0i, automatic, points, 10000 steps/s"
    pointer click 4
    expect_title "velmiran: c = 0 + 0i, automatic, points, full speed"
    pointer click 4
    expect_title "velmiran: c = 0 + 0i, automatic, points, full speed"
    pointer click 5
    expect_title "velmiran: c = 0 + 0i, automatic, points, 10000 steps/s"
    press M L
    expect_title "velmiran: c = 0 + 0i, manual, lines, 10000 steps/s"
    # c as a move and a click leave it (the trace's pointer(426, 93) -> 0.693359375, 0.900390625)
    press Left
    expect_title "velmiran: c = -0.001953125 + 0i, manual, lines, 10000 steps/s"
    click_at 426 93
    expect_title "velmiran: c = 0.693359375 + 0.900390625i, manual, lines, 10000 steps/s"
    end_program
    ;;
paced)
    start_x
    start_window --scale 1 --rate 5
    press A
    expect_title "velmiran: c = 0 + 0i, automatic, lines, 5 steps/s"
    before=$(cpu_ticks)
    sleep 2
    after=$(cpu_ticks)
    used=$((after - before))
    echo "CPU time stepping at 5 steps a second for 2 s: $used ticks of $(getconf CLK_TCK)/s"
    # A generous bound: unpaced stepping uses about 200.
    [ "$used" -le 20 ] || fail "the paced window used $used ticks of CPU in 2 s"
    # Every step shows as it is taken, not with the next sixteen: the counter
    # moves between two looks half a second apart.
    import -window "$window" "$work/before.png"
    for look in 1 2 3 4; do
        sleep 0.5
        import -window "$window" "$work/after.png"
        differing=$(compare -metric AE "$work/before.png" "$work/after.png" /dev/null 2>&1)
        [ "$differing" != "0" ] || fail "look $look: the window did not change in half a second"
        mv "$work/after.png" "$work/before.png"
    done
    end_program
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
