#!/bin/sh
# The whole step with the FPU's extended arithmetic and with the software
# type, as a table: the two benchmark builds run in turns, so a slow spell of
# a shared machine falls on both alike, and each figure is the median of the
# turns, each without address randomisation so both builds keep one memory
# layout. Then the arithmetic alone, side by side in one run.
# Usage: bench/extended.sh BUILD_DIR
set -e
BUILD=${1:-build}
TURNS=${TURNS:-9}
[ -x "$BUILD/velmiran_bench_soft" ] || { echo "extended.sh: no software-type benchmark in $BUILD (the build uses it already)"; exit 0; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
turn=0
while [ $turn -lt "$TURNS" ]; do
    for build in velmiran_bench velmiran_bench_soft; do
        setarch "$(uname -m)" -R "$BUILD/$build" --benchmark_filter='BM_Step' --benchmark_min_time=0.1 --benchmark_format=csv 2>/dev/null |
            awk -F, -v b=$build -v t=$turn '/^"BM_Step/ { print t, b, $1, $4 }' >>"$scratch/times"
    done
    turn=$((turn + 1))
done

# Each turn's software time over the x87 time of the same turn: a slow spell
# falls on both of a pair, so the median of these ratios is steadier than the
# ratio of the medians.
awk '
    function median(a, n,    i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { time[$1, $2, $3] = $4; turns = $1 + 1 }
    END {
        split("converging spiral chaotic", names, " ")
        print "| start point | screen | step, x87 (ns) | step, software (ns) | software / x87, median of the turns |"
        print "|---|---|---|---|---|"
        for (p = 0; p < 3; p++)
            for (s = 0; s < 2; s++) {
                name = "\"BM_Step/" p "/" s "\""
                for (t = 0; t < turns; t++) {
                    x[t + 1] = time[t, "velmiran_bench", name]
                    y[t + 1] = time[t, "velmiran_bench_soft", name]
                    r[t + 1] = y[t + 1] / x[t + 1]
                }
                printf "| %s | %s | %.0f | %.0f | %.3f |\n", names[p + 1], s ? "1024 x 768" : "640 x 480", median(x, turns), median(y, turns), median(r, turns)
            }
    }' "$scratch/times"
echo
"$BUILD/velmiran_extended_bench" --benchmark_min_time=0.2 --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null | grep median
