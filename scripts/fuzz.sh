#!/bin/sh
# Builds the explorer's fuzz target with clang and runs it for a while, then
# the software extended type's for a tenth of that.
#   scripts/fuzz.sh [SECONDS] [libFuzzer options...]
# Starts from the committed corpus, adds what it finds to a scratch copy, and
# exits non-zero on a crash, leaving the input that caused it in build-fuzz/.
set -e
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=build-fuzz

# Assertions stay on: -O1 without NDEBUG.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DVELMIRAN_SANITIZE=ON -DVELMIRAN_FUZZ=ON \
    >/dev/null
cmake --build "$build" --target explorer_fuzz extended_fuzz -j "$(nproc)"

corpus=$(mktemp -d) extended_corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$extended_corpus"' EXIT
cp fuzz/corpus/* "$corpus"/

ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
"$build"/explorer_fuzz -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -error_exitcode=1 \
    -artifact_prefix="$build"/ -print_final_stats=1 "$@" "$corpus"

# The software extended type against the FPU, for a tenth as long, from nothing.
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
"$build"/extended_fuzz -max_total_time=$((seconds / 10 + 1)) -seed=1 -error_exitcode=1 \
    -artifact_prefix="$build"/extended- -print_final_stats=1 "$extended_corpus"
