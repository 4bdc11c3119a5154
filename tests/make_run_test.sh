#!/bin/sh
# `make run` succeeds when the program ends its usual ways (Esc: 255, end of
# input: 0) and fails when the program does.
# Usage: make_run_test.sh SOURCE_DIR BUILD_DIR
source_dir=$1
build_dir=$2

# -o programs: the programs are already built; make only runs it.
run() {
    make -s -C "$source_dir" -o programs run BUILD="$build_dir" ARGS="$1" >/dev/null 2>&1
}

status=0
run "--headless --keys Esc" || { echo "FAIL: make run failed after Esc"; status=1; }
run "--headless --keys s" || { echo "FAIL: make run failed when the keys ran out"; status=1; }
run "--headless --bogus" && { echo "FAIL: make run succeeded after a usage error"; status=1; }
exit $status
