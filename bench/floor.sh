#!/bin/sh
# The step of each start point against its floor, as a table: medians of
# repetitions run in random interleaving, so a slow spell of a shared machine
# falls on both alike. Usage: bench/floor.sh BUILD_DIR
set -e
BUILD=${1:-build}
REPS=${REPS:-9}

"$BUILD/velmiran_bench" --benchmark_filter='BM_Step|BM_Floor' --benchmark_min_time=0.1 \
    --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '
    /_median"/ {
        split($1, part, "[/_\"]+")          # "", BM, Step|Floor, point, screen, median
        key = part[4] "/" part[5]
        time[part[3], key] = $4
    }
    END {
        split("converging spiral chaotic", names, " ")
        print "| start point | screen | step (ns) | floor (ns) | step / floor |"
        print "|---|---|---|---|---|"
        for (p = 0; p < 3; p++)
            for (s = 0; s < 2; s++) {
                key = p "/" s
                step = time["Step", key]; floor = time["Floor", key]
                printf "| %s | %s | %.0f | %.0f | %.2f |\n", names[p + 1],
                       s ? "1024 x 768" : "640 x 480", step, floor, step / floor
            }
    }'
