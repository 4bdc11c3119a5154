#!/bin/sh
# --version names the program, the project's version and, in a git
# checkout, the commit built.
# Usage: version_test.sh SOURCE_DIR VERSION PROGRAM...
source_dir=$1
version=$2
shift 2
head=$(git -C "$source_dir" rev-parse --short=12 HEAD 2>/dev/null)
status=0
for program in "$@"; do
    name=$(basename "$program" .emulated)
    shown=$("$program" --version)
    case $shown in
    "$name $version (commit $head)" | "$name $version (commit $head-dirty)") ;;
    "$name $version") [ -z "$head" ] || { echo "FAIL: '$shown' names no commit"; status=1; } ;;
    *) echo "FAIL: $name --version shows '$shown'"; status=1 ;;
    esac
done
exit $status
