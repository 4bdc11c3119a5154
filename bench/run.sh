#!/bin/sh
# Whole-process figures of the real programs: automatic steps per second,
# start-up, a restart, peak memory; headless and in a window under Xvfb.
# Each figure is the median of several runs. Usage: bench/run.sh BUILD_DIR
set -e
BUILD=${1:-build}
RUNS=${RUNS:-5}
STEPS=${STEPS:-2000000}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# seconds of one run of: program args...
seconds() {
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", (b - a) / 1e9 }'
}

# median seconds over RUNS runs
timed() {
    i=0
    while [ $i -lt "$RUNS" ]; do seconds "$@"; i=$((i + 1)); done | median
}

peak_kb() {
    /usr/bin/time -f %M -o /tmp/velmiran-bench-mem "$@" >/dev/null 2>&1 || true
    tail -n 1 /tmp/velmiran-bench-mem
}

# steps/s: (time with N steps - time with none) over N
rate() { # program moves n [extra args...]
    program=$1 moves=$2 n=$3
    shift 3
    full=$(timed "$BUILD/$program" "$@" --keys "$moves A wait:$n Esc")
    base=$(timed "$BUILD/$program" "$@" --keys "$moves A Esc")
    awk -v f="$full" -v b="$base" -v n="$n" 'BEGIN { d = f - b; if (d <= 0) d = 0.001; printf "%.0f", n / d }'
}

converging="Home*8 PgUp*4"
spiral="Home*3 Up*48"
chaotic="Home*31 Left*28"

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; one core used"
echo
echo "| figure | velmiran (640 x 480) | velmiran-svga (1024 x 768) |"
echo "|---|---|---|"
for point in converging spiral chaotic; do
    eval moves=\$$point
    n=$STEPS
    [ $point = chaotic ] && n=$((STEPS / 4))
    a=$(rate velmiran "$moves" $n --headless)
    b=$(rate velmiran-svga "$moves" $n --headless)
    echo "| steps/s headless, $point | $a | $b |"
done

start_a=$(timed "$BUILD/velmiran" --headless --keys "")
start_b=$(timed "$BUILD/velmiran-svga" --headless --keys "")
echo "| start-up to first screen, headless (ms) | $(awk -v s="$start_a" 'BEGIN{printf "%.1f", s*1000}') | $(awk -v s="$start_b" 'BEGIN{printf "%.1f", s*1000}') |"

restarts=2000
ra=$(timed "$BUILD/velmiran" --headless --keys "R*$restarts")
rb=$(timed "$BUILD/velmiran-svga" --headless --keys "R*$restarts")
echo "| a restart (ms) | $(awk -v r="$ra" -v s="$start_a" -v n=$restarts 'BEGIN{printf "%.3f", (r-s)*1000/n}') | $(awk -v r="$rb" -v s="$start_b" -v n=$restarts 'BEGIN{printf "%.3f", (r-s)*1000/n}') |"
echo "| peak memory, headless (MB) | $(( $(peak_kb "$BUILD/velmiran" --headless --keys "A wait:100000") / 1024 )) | $(( $(peak_kb "$BUILD/velmiran-svga" --headless --keys "A wait:100000") / 1024 )) |"

if command -v Xvfb >/dev/null; then
    Xvfb :97 -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null' EXIT
    sleep 1
    export DISPLAY=:97 SDL_AUDIODRIVER=dummy
    for point in converging chaotic; do
        eval moves=\$$point
        n=$STEPS
        [ $point = chaotic ] && n=$((STEPS / 4))
        a=$(rate velmiran "$moves" $n --scale 1)
        b=$(rate velmiran-svga "$moves" $n --scale 1)
        echo "| steps/s in a window (Xvfb), $point | $a | $b |"
        a=$(rate velmiran "$moves" $n --scale 1 --inspector)
        b=$(rate velmiran-svga "$moves" $n --scale 1 --inspector)
        echo "| steps/s in a window with the inspector open (Xvfb), $point | $a | $b |"
    done
    wa=$(timed "$BUILD/velmiran" --scale 1 --keys "Esc")
    wb=$(timed "$BUILD/velmiran-svga" --scale 1 --keys "Esc")
    echo "| start-up to first frame and Esc, window (ms) | $(awk -v s="$wa" 'BEGIN{printf "%.1f", s*1000}') | $(awk -v s="$wb" 'BEGIN{printf "%.1f", s*1000}') |"
    echo "| peak memory, window (MB) | $(( $(peak_kb "$BUILD/velmiran" --scale 1 --keys "A wait:100000 Esc") / 1024 )) | $(( $(peak_kb "$BUILD/velmiran-svga" --scale 1 --keys "A wait:100000 Esc") / 1024 )) |"
fi
