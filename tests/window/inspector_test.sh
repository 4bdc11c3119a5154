#!/bin/bash
# Drives the inspector's window under Xvfb beside the program's own.
# Usage: inspector_test.sh CASE VELMIRAN CLOSE_WINDOW
#   follow      the inspector opens beside the window and, after each stage of
#               keys, shows what --inspector-png of a headless run of them saves
#   close       closing the inspector leaves the program running, answering keys,
#               with no more threads than a run without it; closing the window ends it
#   close-main  closing the program's window ends the run, inspector and all, with status 0
#   idle        once drawn, the inspector lets the waiting program use no CPU
#   pointer     a click or a drag in the inspector off its parameter plane reaches the
#               program not at all
#   plane       a click on the parameter plane, and a drag over it, take c to the grid
#               point under the pointer as a typed c; "To the centre" takes it to the
#               centre of its component
#   scale       with --inspector and no --scale the scale is the largest that lets both
#               windows sit side by side whole on the display
#   shared      with --inspector-png too, the window and the picture share one inspector
#               (no more threads than --inspector alone), and the picture, saved after
#               the inspector's window was closed, is the one a headless run saves
#   destroyed   a destroyed inspector window (xdotool windowclose) closes the view; the
#               run goes on, answering keys, with nothing on stderr
#   zoom        the wheel over the parameter plane zooms it, and back exactly; over
#               the rest of the inspector it does nothing
#   place       on displays too narrow for the inspector right of the centred window,
#               the window moves left so that both are seen whole side by side, and
#               where both cannot be, the two are kept on the display
# Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u

case_name=$1
velmiran=$2
close_window=$3

. "$(dirname "$0")/xvfb.sh"
scale=(--scale 1)

# A private X server wide enough for both windows side by side.
start_x() {
    need convert import compare
    start_xvfb 3200x1080x24
}

# Starts the program in a window ("$@": more options); sets window, and with
# --inspector among the options, inspector to the inspector's window.
start_window() {
    "$velmiran" "${scale[@]}" "$@" >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^velmiran: ' | head -n1)
    [ -n "$window" ] || fail "no window appeared; stderr: $(cat "$work/stderr")"
    case " $* " in
    *" --inspector "*)
        inspector=$(timeout 20 xdotool search --sync --onlyvisible --name '^velmiran inspector$' | head -n1)
        [ -n "$inspector" ] || fail "no inspector window appeared; stderr: $(cat "$work/stderr")"
        ;;
    esac
}



# Waits (up to 20 s) until window $1 shows picture $2 exactly; $3 names the stage.
expect_shows() {
    local differing=""
    for _ in $(seq 100); do
        import -window "$1" "$work/shown.png" 2>/dev/null &&
            differing=$(compare -metric AE "$work/shown.png" "$2" /dev/null 2>&1)
        [ "$differing" = "0" ] && return 0
        sleep 0.2
    done
    cp "$work/shown.png" "inspector-$case_name-failed.png" 2>/dev/null
    fail "$3: the window differs from the headless picture in ${differing:-all} pixels" \
        "(the window is in inspector-$case_name-failed.png)"
}

# The inspector's picture after a headless run of the key script $1, as $2.
headless_inspector() {
    "$velmiran" --headless --keys "$1" --inspector-png "$2" ||
        fail "headless run with keys \"$1\" failed"
}

# The program's screen after a headless run of $1, as the 640 x 480 window shows it.
headless_screen() {
    "$velmiran" --headless --keys "$1" --png "$work/headless.png" ||
        fail "headless run with keys \"$1\" failed"
    convert "$work/headless.png" -filter point -resize "640x480!" "$2"
}

geometry() {
    xdotool getwindowgeometry --shell "$1" | tr '\n' ' '
}

threads() {
    ls "/proc/$program_pid/task" | wc -l
}

case "$case_name" in
follow)
    start_x
    start_window --inspector
    eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/main_/')"
    eval "$(xdotool getwindowgeometry --shell "$inspector" | sed 's/^/view_/')"
    [ "$view_X" -eq $((main_X + main_WIDTH)) ] && [ "$view_Y" -eq "$main_Y" ] ||
        fail "the inspector is not beside the window: $(geometry "$window") / $(geometry "$inspector")"
    [ "$view_WIDTH" -gt 600 ] && [ "$view_HEIGHT" -gt 400 ] ||
        fail "the inspector's window is too small: $(geometry "$inspector")"
    # Pairs: the keys as a script names them, then as xdotool does.
    script=""
    set -- \
        "" "" \
        "s s s" "s s s" \
        "Home*3 PgUp Up*16" "Home Home Home Prior Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up" \
        "s*20" "s s s s s s s s s s s s s s s s s s s s" \
        "End*3 Down*20 s*5" "End End End Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down s s s s s"
    stage=0
    while [ $# -gt 0 ]; do
        script="$script $1"
        stage=$((stage + 1))
        # shellcheck disable=SC2086 # one xdotool key name a word
        [ -n "$2" ] && press $2
        shift 2
        headless_inspector "$script" "$work/expected.png"
        expect_shows "$inspector" "$work/expected.png" "stage $stage (keys:$script)"
    done
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status; stderr: $(cat "$work/stderr")"
    ;;
close)
    start_x
    start_window
    without=$(threads)
    "$close_window" "$window"
    wait_for_exit
    start_window --inspector
    press s s
    headless_inspector "s s" "$work/expected.png"
    expect_shows "$inspector" "$work/expected.png" "before closing"
    "$close_window" "$inspector" || fail "could not ask the inspector to close"
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^velmiran inspector$' >/dev/null || break
        sleep 0.1
    done
    xdotool search --onlyvisible --name '^velmiran inspector$' >/dev/null && fail "the inspector did not close"
    kill -0 "$program_pid" 2>/dev/null || fail "closing the inspector ended the program"
    press s Right s
    headless_screen "s s s Right s" "$work/expected.png"
    expect_shows "$window" "$work/expected.png" "after the inspector closed"
    after=$(threads)
    [ "$after" -le "$without" ] ||
        fail "with the inspector closed the program runs $after threads, without it $without"
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status; stderr: $(cat "$work/stderr")"
    ;;
shared)
    start_x
    start_window --inspector
    press s s
    headless_inspector "s s" "$work/expected.png"
    expect_shows "$inspector" "$work/expected.png" "the inspector alone"
    alone=$(threads)
    "$close_window" "$window"
    wait_for_exit
    start_window --inspector --inspector-png "$work/saved.png"
    press s s
    expect_shows "$inspector" "$work/expected.png" "the inspector with --inspector-png"
    both=$(threads)
    [ "$both" -le "$alone" ] ||
        fail "with --inspector-png too the program runs $both threads, with --inspector alone $alone"
    "$close_window" "$inspector" || fail "could not ask the inspector to close"
    press s Right s
    headless_screen "s s s Right s" "$work/expected.png"
    expect_shows "$window" "$work/expected.png" "after the inspector closed"
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status; stderr: $(cat "$work/stderr")"
    headless_inspector "s s s Right s" "$work/expected.png"
    differing=$(compare -metric AE "$work/saved.png" "$work/expected.png" /dev/null 2>&1)
    [ "$differing" = "0" ] || fail "the saved picture differs from the headless one in $differing pixels"
    ;;
close-main)
    start_x
    start_window --inspector --keys "A"
    sleep 0.5
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status; stderr: $(cat "$work/stderr")"
    [ -s "$work/stderr" ] && fail "the run wrote to stderr: $(cat "$work/stderr")"
    ;;
idle)
    start_x
    start_window --inspector
    press s
    headless_inspector "s" "$work/expected.png"
    expect_shows "$inspector" "$work/expected.png" "after s"
    before=$(awk '{ print $14 + $15 }' "/proc/$program_pid/stat")
    sleep 2
    used=$(( $(awk '{ print $14 + $15 }' "/proc/$program_pid/stat") - before ))
    echo "CPU time while waiting 2 s for a key: $used ticks of $(getconf CLK_TCK)/s"
    [ "$used" -le 10 ] || fail "the waiting program used $used ticks of CPU in 2 s with the inspector open"
    "$close_window" "$window"
    wait_for_exit
    ;;
pointer)
    start_x
    start_window --inspector
    # Where the program's own window would take c to the click.
    xdotool mousemove --window "$inspector" 300 200 click 1 ||
        fail "xdotool could not click the inspector"
    xdotool mousemove --window "$inspector" 200 100 mousedown 1 mousemove --window "$inspector" 250 150 \
        mouseup 1 || fail "xdotool could not drag in the inspector"
    press s s
    headless_screen "s s" "$work/expected.png"
    expect_shows "$window" "$work/expected.png" "after clicks in the inspector"
    "$close_window" "$window"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status; stderr: $(cat "$work/stderr")"
    ;;
plane)
    start_x
    start_window --inspector --trace "$work/trace.txt"
    headless_inspector "" "$work/expected.png"
    expect_shows "$inspector" "$work/expected.png" "before pointing"
    # The grid point of the step (2^-9) nearest the centre of picture pixel
    # $1, $2 of the plane, VGA's frame: 639 / 155 wide about (0.5 - 0.5i) / 155.
    grid_point() {
        awk -v x="$1" -v y="$2" 'BEGIN {
            width = 639 / 155; step = width / 512; grid = 1 / 512
            re = 0.5 / 155 - width / 2 + (x - 536 + 0.5) * step
            im = -0.5 / 155 + width / 2 - (y - 8 + 0.5) * step
            re = sprintf("%.0f", re / grid) * grid; im = sprintf("%.0f", im / grid) * grid
            printf "%.17g %s %.17gi\n", re + 0, im < 0 ? "-" : "+", (im < 0 ? -im : im) + 0 }'
    }
    expect_c() {
        for _ in $(seq 100); do
            title=$(xdotool getwindowname "$window")
            case "$title" in "velmiran: c = $1, "*) return 0 ;; esac
            sleep 0.2
        done
        fail "$2: the title is \"$title\", not at c = $1"
    }
    xdotool mousemove --window "$inspector" 700 120 click 1 || fail "xdotool could not click the plane"
    expect_c "$(grid_point 700 120)" "after a click on the plane"
    xdotool mousemove --window "$inspector" 800 300 mousedown 1 mousemove --window "$inspector" 820 330 \
        mousemove --window "$inspector" 845 352 mouseup 1 || fail "xdotool could not drag over the plane"
    expect_c "$(grid_point 845 352)" "after a drag over the plane"
    # off the plane a click does nothing
    xdotool mousemove --window "$inspector" 200 200 click 1 || fail "xdotool could not click the Julia set"
    sleep 0.5
    expect_c "$(grid_point 845 352)" "after a click on the Julia set"
    "$close_window" "$window"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status; stderr: $(cat "$work/stderr")"
    # the trace lines of a typed c, the last at the drag's end; none of the screen's pointer
    typed=$(grep '^set_c(' "$work/trace.txt" | tail -n1)
    expected=$(grid_point 845 352 | awk '{ printf "set_c(%s, %s%s)", $1, ($2 == "-" ? "-" : ""), substr($3, 1, length($3) - 1) }')
    [ "$typed" = "$expected" ] || fail "the last typed c is \"$typed\", not \"$expected\""
    grep -q '^pointer(' "$work/trace.txt" &&
        fail "pointing at the plane went through the screen's pointer: $(grep '^pointer(' "$work/trace.txt")"
    # To the centre, pressed in the window: c moves from -1.1 + 0.1i, in the
    # bulb of period 2, to its centre -1; the control is found in the headless
    # picture of the same keys as the box of the frame's colour beside the centre
    keys="c:-1.1,0.1 s*200"
    "$velmiran" --headless --keys "$keys" --inspector-png "$work/centre.png" ||
        fail "headless run with keys \"$keys\" failed"
    read -r x y < <(convert "$work/centre.png" -crop 584x900+536+0 +repage txt:- |
        awk -F'[,: ]+' '/#505868/ { if (!($2 in n)) first[$2] = $1; n[$2]++ }
            END { for (y in n) if (n[y] >= 40) { print first[y] + 536 + 10, y; exit } }')
    [ -n "${y:-}" ] || fail "no To the centre control in the headless picture"
    start_window --inspector --keys "$keys"
    expect_shows "$inspector" "$work/centre.png" "before To the centre"
    xdotool mousemove --window "$inspector" "$x" "$y" click 1 || fail "xdotool could not click the control"
    expect_c "-1 + 0i" "after To the centre"
    "$close_window" "$window"
    wait_for_exit
    ;;
scale)
    # display size, the window's width with the inspector beside it, and without
    scale=()
    for display in "1920x1080 640 1280" "3200x1080 1280 1280" "2560x1440 1280 1920"; do
        set -- $display
        start_xvfb "${1}x24"
        width=${1%x*}
        start_window --inspector
        eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/main_/')"
        eval "$(xdotool getwindowgeometry --shell "$inspector" | sed 's/^/view_/')"
        where="$(geometry "$window") / $(geometry "$inspector") on a $1 display"
        [ "$main_WIDTH" -eq "$2" ] || fail "the window is $main_WIDTH wide, not $2: $where"
        [ "$main_X" -ge 0 ] && [ "$view_X" -ge $((main_X + main_WIDTH)) ] &&
            [ $((view_X + view_WIDTH)) -le "$width" ] || fail "the two overlap or leave the display: $where"
        "$close_window" "$window"
        wait_for_exit
        "$velmiran" >"$work/stdout" 2>"$work/stderr" &
        program_pid=$!
        window=$(timeout 20 xdotool search --sync --onlyvisible --name '^velmiran: ' | head -n1)
        [ -n "$window" ] || fail "no window appeared; stderr: $(cat "$work/stderr")"
        eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/main_/')"
        [ "$main_WIDTH" -eq "$3" ] || fail "without the inspector the window is $main_WIDTH wide, not $3"
        "$close_window" "$window"
        wait_for_exit
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    done
    ;;
destroyed)
    start_x
    start_window --inspector
    press s s
    headless_inspector "s s" "$work/expected.png"
    expect_shows "$inspector" "$work/expected.png" "before the inspector was destroyed"
    xdotool windowclose "$inspector" || fail "could not destroy the inspector's window"
    press s Right s
    headless_screen "s s s Right s" "$work/expected.png"
    expect_shows "$window" "$work/expected.png" "after the inspector was destroyed"
    kill -0 "$program_pid" 2>/dev/null || fail "destroying the inspector ended the program"
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status; stderr: $(cat "$work/stderr")"
    [ -s "$work/stderr" ] && fail "stderr: $(cat "$work/stderr")"
    ;;
zoom)
    start_x
    start_window --inspector --inspector-json "$work/inspector.json"
    headless_inspector "" "$work/expected.png"
    expect_shows "$inspector" "$work/expected.png" "before the wheel"
    # over the Julia set the wheel does nothing
    xdotool mousemove --window "$inspector" 200 200 click 4 || fail "xdotool could not turn the wheel"
    sleep 0.5
    expect_shows "$inspector" "$work/expected.png" "after the wheel over the Julia set"
    # over the plane, two notches in: the rest of the picture as it was, the plane not
    xdotool mousemove --window "$inspector" 800 260 click 4 click 4 || fail "xdotool could not turn the wheel"
    crop() { convert "$1" -crop "$2" +repage "$3"; }
    crop "$work/expected.png" 528x548+0+0 "$work/julia-expected.png"
    crop "$work/expected.png" 512x512+536+8 "$work/plane-expected.png"
    zoomed=""
    for _ in $(seq 50); do
        sleep 0.2
        import -window "$inspector" "$work/shown.png" 2>/dev/null || continue
        crop "$work/shown.png" 528x548+0+0 "$work/julia-shown.png"
        crop "$work/shown.png" 512x512+536+8 "$work/plane-shown.png"
        julia=$(compare -metric AE "$work/julia-shown.png" "$work/julia-expected.png" /dev/null 2>&1)
        plane=$(compare -metric AE "$work/plane-shown.png" "$work/plane-expected.png" /dev/null 2>&1)
        [ "$julia" = 0 ] && [ "${plane%%.*}" -gt 10000 ] 2>/dev/null && zoomed=yes && break
    done
    [ -n "$zoomed" ] || fail "the wheel did not zoom the plane alone (Julia set: $julia, plane: $plane pixels differ)"
    # and two out: the picture of the start again, exactly
    xdotool mousemove --window "$inspector" 800 260 click 5 click 5 || fail "xdotool could not turn the wheel"
    expect_shows "$inspector" "$work/expected.png" "after the wheel back"
    # the numbers at the end have the plane as the window shows it: in twice
    xdotool mousemove --window "$inspector" 800 260 click 4 click 4 || fail "xdotool could not turn the wheel"
    sleep 1
    "$close_window" "$window"
    wait_for_exit
    grep -q '"width": 2.0612903225806454}' "$work/inspector.json" ||
        fail "the numbers have another plane: $(grep plane "$work/inspector.json")"
    ;;
place)
    # display width, and whether the two windows fit side by side on it
    for display in "1920 fits" "1280 overlaps"; do
        set -- $display
        start_xvfb "${1}x1080x24"
        start_window --inspector
        eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/main_/')"
        eval "$(xdotool getwindowgeometry --shell "$inspector" | sed 's/^/view_/')"
        where="$(geometry "$window") / $(geometry "$inspector") on a display $1 wide"
        # the inspector is taller than the room below the centred window's top
        [ "$main_X" -ge 0 ] && [ $((view_X + view_WIDTH)) -le "$1" ] && [ "$view_Y" -eq "$main_Y" ] &&
            [ "$main_Y" -ge 0 ] && [ $((view_Y + view_HEIGHT)) -eq 1080 ] ||
            fail "a window is not whole on the display: $where"
        if [ "$2" = fits ]; then
            [ "$view_X" -eq $((main_X + main_WIDTH)) ] || fail "the inspector is not beside the window: $where"
        else
            [ "$main_X" -eq 0 ] && [ $((view_X + view_WIDTH)) -eq "$1" ] ||
                fail "the windows are not at the display's edges: $where"
        fi
        "$close_window" "$window"
        wait_for_exit
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    done
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
