#!/bin/bash
# The real window in hostile surroundings, under Xvfb.
# Usage: hostile_window.sh CASE VELMIRAN
#   closed-stdout  with standard output closed, the bells go nowhere and Esc still ends the run
#   display-lost   an X server that goes away ends the run with the program's own one-line
#                  message, status 1, and its outputs whole or absent
#   real-key       a key typed in the window ends the rest of the key script at once and acts
#                  as typed
#   scale-too-large a --scale whose window does not fit the display is refused, naming the
#                  largest that fits
#   signal         SIGTERM to a window waiting for a key ends the run soon, status 143, with
#                  its picture saved
# Exit status 77 (skipped) when Xvfb or xdotool is missing.
set -u

case_name=$1
velmiran=$2

. "$(dirname "$0")/xvfb.sh"
start_xvfb

# Waits for the program's window and sets window to its id.
find_window() {
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^velmiran: ' | head -n1)
    [ -n "$window" ] || fail "no window appeared; stderr: $(cat "$work/stderr")"
}

# Waits up to 20 s for the program to end and sets status to its exit status.
wait_for_exit() {
    for _ in $(seq 200); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program_pid" 2>/dev/null && fail "the program did not end; stderr: $(cat "$work/stderr")"
    wait "$program_pid"
    status=$?
    program_pid=""
}

# The file $1 is absent, or a PNG from its signature to its last chunk.
whole_or_absent_png() {
    [ -e "$1" ] || return 0
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
        fail "$1 does not begin as a PNG"
    [ "$(tail -c 12 "$1" | od -An -tx1 | tr -d ' \n')" = "0000000049454e44ae426082" ] ||
        fail "$1 does not end with its IEND chunk"
}

case "$case_name" in
closed-stdout)
    # Escapes ring bells; with stdout closed they must not go into the X connection.
    "$velmiran" --scale 1 --keys "End*16 s*20" --png "$work/end.png" >&- 2>"$work/stderr" &
    program_pid=$!
    find_window
    sleep 0.5
    xdotool key --window "$window" Escape 2>/dev/null
    wait_for_exit
    [ "$status" -eq 255 ] || fail "Esc ended the program with status $status, not 255; stderr: $(cat "$work/stderr")"
    [ -e "$work/end.png" ] || fail "no picture was saved"
    whole_or_absent_png "$work/end.png"
    ;;
display-lost)
    "$velmiran" --scale 1 --keys "A" --png "$work/end.png" --trace "$work/trace" \
        >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    find_window
    sleep 0.5
    kill -KILL "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
    wait_for_exit
    [ "$status" -eq 1 ] || fail "a lost display ended the program with status $status, not 1; stderr: $(cat "$work/stderr")"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "not one line on stderr: $(cat "$work/stderr")"
    grep -q '^velmiran: ' "$work/stderr" || fail "the message is not the program's own: $(cat "$work/stderr")"
    whole_or_absent_png "$work/end.png"
    if [ -e "$work/trace" ]; then
        [ "$(tail -c 1 "$work/trace" | od -An -c | tr -d ' ')" = '\n' ] ||
            fail "the trace ends inside a line"
    fi
    [ -z "$(ls -A "$work" | grep -v -x -e display -e xvfb.log -e stdout -e stderr -e end.png -e trace)" ] ||
        fail "files left behind: $(ls -A "$work")"
    ;;
real-key)
    # The script steps automatically for minutes, then would press Esc. A typed
    # "a" goes back to manual stepping at once, and the rest of the script is
    # gone: the program then waits for the keyboard instead of ending.
    "$velmiran" --scale 1 --keys "A wait:1000000000 Esc" >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    find_window
    sleep 0.5
    xdotool key --window "$window" a 2>/dev/null
    sleep 1
    kill -0 "$program_pid" 2>/dev/null ||
        fail "the script's Esc was played after a key was typed; stderr: $(cat "$work/stderr")"
    # manual stepping: the counter stands still
    if command -v import >/dev/null && command -v compare >/dev/null; then
        import -window "$window" "$work/first.png" 2>/dev/null
        sleep 0.5
        import -window "$window" "$work/second.png" 2>/dev/null
        differing=$(compare -metric AE "$work/first.png" "$work/second.png" /dev/null 2>&1)
        [ "$differing" = "0" ] || fail "the window still changes after the typed a: $differing pixels"
    fi
    started=$(date +%s%N)
    xdotool key --window "$window" Escape 2>/dev/null
    wait_for_exit
    [ "$status" -eq 255 ] || fail "the typed Esc ended the program with status $status, not 255; stderr: $(cat "$work/stderr")"
    took=$(( ($(date +%s%N) - started) / 1000000 ))
    echo "the typed Esc ended the run after $took ms"
    ;;
scale-too-large)
    # 1280 x 1024 holds 640 x 480 twice over, not three times.
    for scale in 3 26 100; do
        "$velmiran" --scale "$scale" >"$work/stdout" 2>"$work/stderr" &
        program_pid=$!
        wait_for_exit
        [ "$status" -ne 0 ] || fail "--scale $scale was accepted"
        grep -q -- '--scale 2' "$work/stderr" || fail "--scale $scale: the largest that fits is not named: $(cat "$work/stderr")"
        grep -q -- '--headless' "$work/stderr" && fail "--scale $scale: --headless is no remedy: $(cat "$work/stderr")"
    done
    # the largest that fits opens
    "$velmiran" --scale 2 >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    find_window
    xdotool key --window "$window" Escape 2>/dev/null
    wait_for_exit
    [ "$status" -eq 255 ] || fail "--scale 2 ended with status $status; stderr: $(cat "$work/stderr")"
    ;;
signal)
    "$velmiran" --scale 1 --keys "End*16 s" --png "$work/end.png" >"$work/stdout" 2>"$work/stderr" &
    program_pid=$!
    find_window
    sleep 0.5
    kill -TERM "$program_pid"
    wait_for_exit
    [ "$status" -eq 143 ] || fail "SIGTERM ended the program with status $status, not 143; stderr: $(cat "$work/stderr")"
    [ -e "$work/end.png" ] || fail "no picture was saved"
    whole_or_absent_png "$work/end.png"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
