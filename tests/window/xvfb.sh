# What the window test scripts share, sourced by each: a scratch folder and
# the processes to end on exit, failing and skipping, and a private X server.
work=$(mktemp -d)
xvfb_pid=""
program_pid=""

cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Exits with 77 (skipped) when a tool is missing.
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

# Starts a private X server on a free display, of the screen size $1
# (1280x1024x24 unless given), and points DISPLAY at it.
start_xvfb() {
    need Xvfb xdotool
    # Emptied here, not by the background job's redirection, which may come
    # after the loop below has read a number an earlier server left in it.
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        grep -q '^[0-9]' "$work/display" 2>/dev/null && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    grep -q '^[0-9]' "$work/display" || fail "Xvfb gave no display number"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
    # The bell must sound somewhere, even where there is no sound card.
    export SDL_AUDIODRIVER=dummy
}

# Types keys into the program's window, whose id is in window.
press() {
    xdotool key --window "$window" --delay 20 "$@" || fail "xdotool could not press $*"
}

# Waits up to 20 s for the program to end and sets status to its exit status.
wait_for_exit() {
    for _ in $(seq 200); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program_pid" 2>/dev/null && fail "the program did not end"
    wait "$program_pid"
    status=$?
    program_pid=""
}
