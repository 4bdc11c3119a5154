#!/bin/sh
# The test suite leaves nothing in the temporary directory: runs it with
# TMPDIR pointing at a fresh folder, then lists whatever is left there.
# Usage: scripts/check-tmp.sh BUILD_DIR [ctest options...]
set -u
build=${1:-build}
[ $# -gt 0 ] && shift
tmp=$(mktemp -d)
(cd "$build" && TMPDIR="$tmp" ctest "$@" >/dev/null)
ran=$?
left=$(ls -A "$tmp")
rm -rf "$tmp"
[ "$ran" -eq 0 ] || { echo "check-tmp: the tests failed"; exit 1; }
[ -z "$left" ] || { echo "check-tmp: the tests left in TMPDIR:"; echo "$left"; exit 1; }
echo "check-tmp: nothing left in TMPDIR"
