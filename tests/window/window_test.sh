#!/bin/bash
# Drives the real window under Xvfb with real key presses.
# Usage: window_test.sh CASE VELMIRAN CLOSE_WINDOW LATE_WAKEUP [VELMIRAN_SVGA]
#   screens     screenshots after each stage equal the headless PNG of the same keys;
#               the last stage is typed while the program steps automatically
#   cga         the same on the CGA adapter, whose 320 x 200 screen is stretched to 4:3
#   fullscreen  the picture fills the screen's height, letterboxed at 4:3
#   escape      Esc ends the program with status 255
#   close       closing the window ends it with status 0
#   idle        a window waiting for a key uses no CPU
#   no-display  without a display the program refuses, pointing at --headless
#   late-wakeup a BadWindow from SDL's late wake-up message does not end the program
#   record      --record in a window: the delays add up to the time shown, the last frame
#               is the final screen
#   svga        the high-resolution screen at --scale 1 fills a 1024 x 768 window, pixel for pixel
#   destroyed   a window destroyed by another client ends the program as closing it does
#   lost-display an X server that goes away ends the program with status 1 and a one-line note
#   quiet       no sound card and no runtime directory: stderr holds the program's words only
#   sound       --sound plays each step's tone through SDL (its disk driver keeps what it
#               played), and with SDL's dummy driver steps the same orbit as a run without it
#   no-audio    --sound with no audio device says so in one line, and the run goes on
# Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u

case_name=$1
velmiran=$2
close_window=$3
late_wakeup=$4
velmiran_svga=${5:-}

. "$(dirname "$0")/xvfb.sh"

# Starts the program in a window ("$@": more options) and sets window to its id.
start_window() {
    "$velmiran" "${window_options[@]}" "${options[@]}" "$@" >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$(basename "$velmiran"): " | head -n1)
    [ -n "$window" ] || fail "no window appeared; stderr: $(cat "$work/stderr")"
}



# The screen a headless run with the key script $1 ends on, as $2, stretched
# to 4:3 as a monitor showed it: ${shown:-640x480} pixels, in the middle of a
# black ${window_size:-640x480} window.
headless_png() {
    "$velmiran" --headless --keys "$1" --png "$work/headless.png" "${@:3}" ||
        fail "headless run with keys \"$1\" failed"
    convert "$work/headless.png" -filter point -resize "${shown:-640x480}!" \
        -background black -gravity center -extent "${window_size:-640x480}" "$2"
}

# Waits (up to 20 s) until the window shows $1 exactly.
expect_window_shows() {
    local differing=""
    for _ in $(seq 100); do
        import -window "$window" "$work/window.png" 2>/dev/null &&
            differing=$(compare -metric AE "$work/window.png" "$1" /dev/null 2>&1)
        [ "$differing" = "0" ] && return 0
        sleep 0.2
    done
    cp "$work/window.png" "window-$case_name-failed.png" 2>/dev/null
    fail "$2: the window differs from the headless screen in ${differing:-all} pixels" \
        "(the window is in window-$case_name-failed.png)"
}

# Arguments in pairs, one pair a stage: the keys as a headless script names
# them, then the same keys for xdotool. After each stage the window must show
# what a headless run of all keys so far ends on.
check_stages() {
    need convert import compare
    local script="" stage=0
    start_window
    while [ $# -gt 0 ]; do
        script="$script $1"
        stage=$((stage + 1))
        # shellcheck disable=SC2086 # one xdotool key name a word
        [ -n "$2" ] && press $2
        shift 2
        headless_png "$script" "$work/expected.png" "${options[@]}"
        expect_window_shows "$work/expected.png" "stage $stage (keys:$script)"
    done
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status; stderr: $(cat "$work/stderr")"
}

# The --png of a window run, $2, must equal that of a headless run with keys $1.
same_png() {
    need compare
    "$velmiran" --headless --keys "$1" --png "$work/headless.png" "${options[@]}"
    local ended=$?
    [ "$ended" -eq 255 ] || [ "$ended" -eq 0 ] || fail "headless run with keys \"$1\" failed"
    local differing
    differing=$(compare -metric AE "$2" "$work/headless.png" /dev/null 2>&1)
    [ "$differing" = "0" ] || fail "the last screen differs from a headless run of \"$1\": $differing"
}

cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$program_pid/stat"
}

# Options of the program in both runs, and of the window run only.
options=()
window_options=(--scale 1)
case "$case_name" in
screens)
    start_xvfb
    check_stages \
        "" "" \
        "s s s" "s s s" \
        "Right Up" "Right Up" \
        "p s s s" "p s s s" \
        "KP* R" "KP_Multiply R" \
        "Left Down" "KP_Left KP_Down" \
        "A a" "A a"
    ;;
cga)
    # --scale counts pixels of the 320 x 200 screen's width: 2 makes 640 x 480.
    start_xvfb
    options=(--adapter cga)
    window_options=(--scale 2)
    check_stages \
        "" "" \
        "s s" "s s" \
        "PgUp s" "Prior s"
    ;;
fullscreen)
    # The 1280 x 1024 screen shows the 4:3 picture at 1280 x 960, black above and below.
    start_xvfb
    window_options=(--fullscreen)
    shown=1280x960
    window_size=1280x1024
    check_stages \
        "" "" \
        "s s End" "s s End"
    ;;
escape)
    # The program ends after Esc's step, with the screen a key script ending there leaves.
    start_xvfb
    start_window --png "$work/window-end.png"
    press s
    xdotool key --window "$window" Escape 2>/dev/null
    wait_for_exit
    [ "$status" -eq 255 ] || fail "Esc ended the program with status $status, not 255; stderr: $(cat "$work/stderr")"
    same_png "s Esc" "$work/window-end.png"
    ;;
close)
    start_xvfb
    start_window --png "$work/window-end.png"
    press s s
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "closing the window ended with status $status, not 0; stderr: $(cat "$work/stderr")"
    same_png "s s" "$work/window-end.png"
    ;;
record)
    # Automatic mode at c = 0 changes the counter in every frame, 60 a second.
    need identify convert compare
    start_xvfb
    started=$(date +%s%N)
    start_window --record "$work/run.gif" --png "$work/window-end.png" --keys "A"
    sleep 3
    xdotool key --window "$window" Escape 2>/dev/null
    wait_for_exit
    ended=$(date +%s%N)
    [ "$status" -eq 255 ] || fail "Esc ended the recording run with status $status; stderr: $(cat "$work/stderr")"
    identify -format "%T\n" "$work/run.gif" >"$work/delays" || fail "the GIF does not read back"
    frames=$(wc -l <"$work/delays")
    shown_cs=$(awk '{ s += $1 } END { print s }' "$work/delays")
    run_cs=$(((ended - started) / 10000000))
    shortest=$(sort -n "$work/delays" | head -n1)
    echo "$frames frames, delays adding up to $shown_cs cs, the run took $run_cs cs"
    # The frames span the 3 s between the window and Esc, and never more than the whole run.
    [ "$shown_cs" -ge 295 ] && [ "$shown_cs" -le $((run_cs + 5)) ] ||
        fail "the delays add up to $shown_cs cs for a run of $run_cs cs"
    # The frame clock shows at least ten frames a second, however loaded the machine.
    [ "$frames" -ge 30 ] || fail "only $frames frames in 3 s"
    [ "$shortest" -ge 2 ] || fail "a frame of $shortest cs"
    convert "$work/run.gif" -coalesce "$work/frame-%04d.png" || fail "the GIF does not coalesce"
    last=$(find "$work" -name 'frame-*.png' | sort | tail -n1)
    differing=$(compare -metric AE "$last" "$work/window-end.png" /dev/null 2>&1)
    [ "$differing" = "0" ] || fail "the last frame differs from the final screen in $differing pixels"
    ;;
late-wakeup)
    start_xvfb
    "$late_wakeup" || fail "the X error handler does not let the late wake-up pass alone"
    ;;
idle)
    start_xvfb
    start_window
    press s
    headless_png "s" "$work/expected.png"
    expect_window_shows "$work/expected.png" "after s"
    before=$(cpu_ticks)
    sleep 2
    after=$(cpu_ticks)
    used=$((after - before))
    echo "CPU time while waiting 2 s for a key: $used ticks of $(getconf CLK_TCK)/s"
    # A generous bound: a busy wait would use about 200.
    [ "$used" -le 10 ] || fail "the waiting window used $used ticks of CPU in 2 s"
    "$close_window" "$window"
    wait_for_exit
    ;;
svga)
    [ -n "$velmiran_svga" ] || fail "no velmiran-svga given"
    velmiran=$velmiran_svga
    start_xvfb
    shown=1024x768
    window_size=1024x768
    start_window
    geometry=$(xdotool getwindowgeometry "$window" | grep -o '[0-9]*x[0-9]*')
    [ "$geometry" = "1024x768" ] || fail "the window is $geometry, not 1024x768"
    "$close_window" "$window"
    wait_for_exit
    check_stages \
        "" "" \
        "s s Right" "s s Right"
    ;;
destroyed)
    # Waiting for a key, then stepping by itself.
    start_xvfb
    for keys in "s" "A"; do
        start_window --keys "$keys" --png "$work/window-end.png"
        sleep 0.5
        xdotool windowclose "$window" || fail "xdotool could not destroy the window"
        wait_for_exit
        [ "$status" -eq 0 ] ||
            fail "destroying the window (keys $keys) ended with status $status; stderr: $(cat "$work/stderr")"
        [ -s "$work/stderr" ] && fail "destroying the window left a message: $(cat "$work/stderr")"
        [ "$keys" = "s" ] && same_png "s" "$work/window-end.png"
    done
    ;;
lost-display)
    start_xvfb
    start_window --keys "A" --png "$work/window-end.png"
    sleep 0.5
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
    wait_for_exit
    [ "$status" -eq 1 ] || fail "losing the display ended with status $status, not 1"
    [ "$(cat "$work/stderr")" = "velmiran: the display went away" ] ||
        fail "losing the display wrote: $(cat "$work/stderr")"
    [ -s "$work/window-end.png" ] || fail "losing the display lost the PNG too"
    ;;
quiet)
    start_xvfb
    unset SDL_AUDIODRIVER
    # a pause key in automatic mode rings the bell
    env -u XDG_RUNTIME_DIR "$velmiran" --scale 1 --keys "A wait:500 q Space wait:100 Esc" \
        >"$work/stdout" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 255 ] || fail "the run ended with status $status; stderr: $(cat "$work/stderr")"
    [ -s "$work/stderr" ] && fail "the libraries wrote to stderr: $(head -c 300 "$work/stderr")"
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$velmiran" >"$work/stdout" 2>"$work/stderr"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q '^velmiran: ' "$work/stderr" ||
        fail "without a display stderr holds more than the program's message: $(cat "$work/stderr")"
    ;;
sound)
    start_xvfb
    # c = -1 at 5 steps a second: z is 0, -1, 0, ..., so half the steps play A4
    # (440 Hz) at 0.6 of full loudness (7200) for four fifths of 0.2 s.
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/played.raw" "$velmiran" --scale 1 --sound \
        --rate 5 --keys "Home*16 A wait:10 Esc" >"$work/stdout" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 255 ] || fail "the run ended with status $status; stderr: $(cat "$work/stderr")"
    [ -s "$work/stderr" ] && fail "stderr: $(head -c 300 "$work/stderr")"
    read -r sounding peak rising < <(od -An -td2 -v "$work/played.raw" | awk '
        { for (i = 1; i <= NF; i++) { v = $i; a = v < 0 ? -v : v
              if (v != 0) n++; if (a > peak) peak = a; if (last < 0 && v >= 0) up++; last = v } }
        END { print n + 0, peak + 0, up + 0 }')
    # five tones of about 3528 samples each: a tone takes four fifths of the time
    # since the step before, as the clock measured it
    [ "$sounding" -gt 16500 ] && [ "$sounding" -lt 18200 ] ||
        fail "$sounding samples sounded, not five tones of 3528"
    [ "$peak" -ge 7100 ] && [ "$peak" -le 7200 ] || fail "the tones peak at $peak, not 7200"
    hertz=$((rising * 22050 / sounding))
    [ "$hertz" -ge 435 ] && [ "$hertz" -le 445 ] || fail "the tones are at $hertz Hz, not 440"
    # The orbit steps as it does without sound, however the device keeps up.
    for sound in "" --sound; do
        "$velmiran" --scale 1 $sound --keys "Home*31 Left*28 A wait:20000 Esc" \
            --orbit-csv "$work/orbit$sound.csv" >"$work/stdout" 2>"$work/stderr"
        status=$?
        [ "$status" -eq 255 ] || fail "the run ($sound) ended with status $status; $(cat "$work/stderr")"
    done
    cmp -s "$work/orbit.csv" "$work/orbit--sound.csv" || fail "--sound changed the orbit's steps"
    [ "$(wc -l <"$work/orbit--sound.csv")" -gt 20000 ] || fail "the orbit took too few steps"
    ;;
no-audio)
    start_xvfb
    SDL_AUDIODRIVER=no-such-driver "$velmiran" --scale 1 --sound --keys "Home*31 Left*28 A wait:50 Esc" \
        --orbit-csv "$work/orbit.csv" >"$work/stdout" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 255 ] || fail "the run ended with status $status; stderr: $(cat "$work/stderr")"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
        grep -q '^velmiran: --sound plays nothing: no audio device (.*)$' "$work/stderr" ||
        fail "without an audio device stderr holds: $(cat "$work/stderr")"
    [ "$(wc -l <"$work/orbit.csv")" -gt 50 ] || fail "the orbit did not go on without sound"
    ;;
no-display)
    env -u DISPLAY -u WAYLAND_DISPLAY "$velmiran" >"$work/stdout" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "without a display the program ended with status $status, not 1"
    grep -q -- '--headless' "$work/stderr" || fail "the message does not mention --headless: $(cat "$work/stderr")"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
