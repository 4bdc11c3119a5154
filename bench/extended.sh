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
            awk -F, -v b=$build '/^"BM_Step/ { print b, $1, $4 }' >>"$scratch/times"
    done
    turn=$((turn + 1))
done

sort -k1,1 -k2,2 -k3,3n "$scratch/times" | awk '
    { key = $1 " " $2; v[key, ++n[key]] = $3 }
    END {
        split("converging spiral chaotic", names, " ")
        print "| start point | screen | step, x87 (ns) | step, software (ns) | software / x87 |"
        print "|---|---|---|---|---|"
        for (p = 0; p < 3; p++)
            for (s = 0; s < 2; s++) {
                name = "\"BM_Step/" p "/" s "\""
                a = "velmiran_bench " name; b = "velmiran_bench_soft " name
                x = v[a, int((n[a] + 1) / 2)]; y = v[b, int((n[b] + 1) / 2)]
                printf "| %s | %s | %.0f | %.0f | %.3f |\n", names[p + 1], s ? "1024 x 768" : "640 x 480", x, y, y / x
            }
    }'
echo
"$BUILD/velmiran_extended_bench" --benchmark_min_time=0.2 --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null | grep median
