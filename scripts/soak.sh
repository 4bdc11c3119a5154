#!/bin/sh
# Long headless runs of both programs, each under valgrind, and the software
# extended type against the FPU on a billion cases.
#   scripts/soak.sh [BUILD_DIR] [STEPS]
# The key script steps automatically inside the set, in point mode, after a
# pause and a restart, and escapes again and again. The run of STEPS steps
# (100 million by default) must end as it should and ring exactly its bells,
# and its memory may not grow from its first second to its end.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
steps=${2:-100000000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

block_steps=1000000 # about; each block escapes 100 times, two bells each, and pauses once
escapes=100

fail() {
    echo "soak: $*" >&2
    exit 1
}

# One block starts and ends at c = -0.5 + 0.25i, which converges, with the
# step 2^-9. End*24 moves c to 1 + 0.25i, whose orbit leaves at once; each
# escape waits for a key, and Space restarts it.
keyscript() {
    blocks=$1
    printf 'Home*8 PgUp*4 A\n'
    block=0
    while [ $block -lt "$blocks" ]; do
        printf 'wait:%s\nL wait:1000 L\nq s wait:1000\nR wait:1000\nEnd*24\n' \
            $((block_steps - 3100))
        n=0
        while [ $n -lt $escapes ]; do printf 'wait:50 Space\n'; n=$((n + 1)); done
        printf 'Home*24\n* wait:100 /\n'
        block=$((block + 1))
    done
    printf 'Esc\n'
}

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true; }

# Runs about total steps headless; the resident memory is sampled every half
# second, and every sample after the first second must stay near that one.
soak() {
    label=$1 program=$2 total=$3
    shift 3
    blocks=$((total / block_steps))
    keyscript "$blocks" >"$scratch/$label.keys"
    started=$(date +%s)
    "$program" --headless --keys-file "$scratch/$label.keys" "$@" \
        >"$scratch/$label.out" 2>"$scratch/$label.err" &
    pid=$!
    sleep 1
    first=$(rss $pid) highest=$first
    while kill -0 $pid 2>/dev/null; do
        now=$(rss $pid)
        [ -n "$now" ] && [ "$now" -gt "${highest:-0}" ] && highest=$now
        sleep 0.5
    done
    status=0
    wait $pid || status=$?
    [ $status -eq 255 ] || fail "$label: exit status $status, not 255: $(cat "$scratch/$label.err")"
    [ -s "$scratch/$label.err" ] && fail "$label: wrote to stderr: $(cat "$scratch/$label.err")"
    bells=$(tr -cd '\a' <"$scratch/$label.out" | wc -c)
    [ "$bells" -eq $((blocks * (2 * escapes + 1))) ] ||
        fail "$label: $bells bells, not $((blocks * (2 * escapes + 1)))"
    [ -n "$first" ] || fail "$label: ended within a second; give it more steps"
    echo "$label: $((blocks * block_steps)) steps, $((blocks * escapes)) escapes," \
        "resident ${first} KiB after a second, at most ${highest} KiB, $(($(date +%s) - started)) s"
    [ "$highest" -le $((first + 256)) ] || fail "$label: memory grew from $first to $highest KiB"
}

[ -x "$build/velmiran" ] && [ -x "$build/velmiran-svga" ] || fail "build $build first"
soak velmiran "$build/velmiran" "$steps"
soak velmiran-cga "$build/velmiran" $((steps / 10)) --adapter cga
soak velmiran-svga "$build/velmiran-svga" $((steps / 10))

# A billion cases of the software extended type against the FPU, spread over
# all cores, each process with its own seeds; only where the FPU has the format.
extended() {
    total=${EXTENDED_CASES:-1000000000}
    [ -x "$build/extended_tests" ] || { echo "extended: no x87 here, nothing to compare"; return; }
    jobs=$(nproc)
    per=$((total / 6 / jobs)) # each process runs six tests of that many cases
    started=$(date +%s) pids="" i=0
    while [ $i -lt "$jobs" ]; do
        VELMIRAN_EXTENDED_CASES=$per VELMIRAN_EXTENDED_SEED=$((1000 + 10 * i)) \
            "$build/extended_tests" --gtest_brief=1 >"$scratch/extended.$i" 2>&1 &
        pids="$pids $!"
        i=$((i + 1))
    done
    i=0
    for pid in $pids; do
        wait "$pid" || fail "extended: the software type differs from the FPU: $(cat "$scratch/extended.$i")"
        i=$((i + 1))
    done
    echo "extended: $((per * 6 * jobs)) cases in $jobs processes, identical to the FPU, $(($(date +%s) - started)) s"
}
extended

# A few hundred steps, escapes, a pause, point mode, Esc, the PNG and the trace.
command -v valgrind >/dev/null || fail "valgrind is not installed"
for program in velmiran velmiran-svga; do
    status=0
    valgrind --quiet --error-exitcode=99 --leak-check=full \
        --errors-for-leak-kinds=definite,indirect "$build/$program" --headless \
        --keys 'Home*8 PgUp*4 A wait:300 End*24 wait:20 Space wait:20 Space Home*24 L wait:50 q s R wait:50 Esc' \
        --png "$scratch/$program.png" --trace "$scratch/$program.trace" \
        >/dev/null 2>"$scratch/$program.valgrind" || status=$?
    [ $status -eq 255 ] || fail "valgrind $program: status $status: $(cat "$scratch/$program.valgrind")"
    echo "valgrind $program: clean"
done
