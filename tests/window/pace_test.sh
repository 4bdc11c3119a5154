#!/bin/bash
# --rate in a window under Xvfb: automatic mode's steps spread over the time
# the rate says, with next to no CPU between them, and the same calls and
# final screen as at full speed. (Headless, no one watches: it never waits.)
# Usage: pace_test.sh VELMIRAN VELMIRAN_SVGA
# Exit status 77 (skipped) when Xvfb, xdotool or GNU time is missing.
set -u

velmiran=$1
velmiran_svga=$2

. "$(dirname "$0")/xvfb.sh"
need /usr/bin/time
start_xvfb

# Runs program $1 in a window with the key script $2 (then Esc) and options
# "${@:3}"; sets seconds (wall clock, to the millisecond) and cpu (user and
# system seconds), keeping the trace and the final screen as $work/$name.*.
timed_window() {
    local program=$1 keys=$2
    shift 2
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S" -o "$work/$name.time" "$program" --scale 1 --keys "$keys Esc" \
        --trace "$work/$name.trace" --png "$work/$name.png" "$@" >/dev/null 2>"$work/$name.err"
    local status=$?
    end=$(date +%s%N)
    [ "$status" -eq 255 ] || fail "$program --keys \"$keys Esc\" $*: status $status, $(cat "$work/$name.err")"
    seconds=$(((end - start) / 1000000))
    # GNU time says first that the status was not 0
    cpu=$(tail -n1 "$work/$name.time" | awk '{ printf "%d", ($1 + $2) * 1000 }')
}

# program, rate, the milliseconds the rate takes, keys
while read -r program rate ms keys; do
    [ -n "$program" ] || continue
    [ "$program" = svga ] && program=$velmiran_svga || program=$velmiran
    name=full timed_window "$program" "$keys"
    full_seconds=$seconds full_cpu=$cpu
    name=paced timed_window "$program" "$keys" --rate "$rate"
    what="$(basename "$program") --rate $rate --keys \"$keys Esc\""
    echo "$what: ${seconds} ms, ${cpu} ms of CPU; at full speed ${full_seconds} ms, ${full_cpu} ms of CPU"
    # Generous bounds: a loaded machine runs late, never early.
    [ "$seconds" -ge $((ms * 95 / 100)) ] || fail "$what took $seconds ms, less than $ms"
    [ "$seconds" -le $((ms * 2 + full_seconds + 1000)) ] || fail "$what took $seconds ms, far more than $ms"
    [ "$cpu" -le $((full_cpu * 2 + 300)) ] || fail "$what used $cpu ms of CPU, $full_cpu at full speed"
    cmp -s "$work/paced.trace" "$work/full.trace" || fail "$what: the trace differs from full speed's"
    cmp -s "$work/paced.png" "$work/full.png" || fail "$what: the final screen differs from full speed's"
done <<'CASES'
vga 100 2000 A wait:200
svga 100 2000 A wait:200
vga 5 1000 Home*8 A wait:5
vga 4000 1500 A wait:6000
CASES
