#!/bin/sh
# The test suite leaves nothing in the temporary directory: runs it with
# TMPDIR pointing at a fresh folder, then lists whatever is left there, and
# whatever of the suite's own (velmiran-*) appeared in /tmp meanwhile, which
# a test that ignores TMPDIR leaves where this folder cannot see it.
# Usage: scripts/check-tmp.sh BUILD_DIR [ctest options...]
set -u
build=${1:-build}
[ $# -gt 0 ] && shift
tmp=$(mktemp -d)
lists=$(mktemp -d)
suite_in_tmp() { ls -A /tmp | grep '^velmiran-' | sort; }
suite_in_tmp >"$lists/before"
(cd "$build" && TMPDIR="$tmp" ctest "$@" >/dev/null)
ran=$?
suite_in_tmp >"$lists/after"
left=$(ls -A "$tmp")
outside=$(comm -13 "$lists/before" "$lists/after")
rm -rf "$tmp" "$lists"
[ "$ran" -eq 0 ] || { echo "check-tmp: the tests failed"; exit 1; }
[ -z "$left" ] || { echo "check-tmp: the tests left in TMPDIR:"; echo "$left"; exit 1; }
[ -z "$outside" ] || { echo "check-tmp: the tests wrote outside TMPDIR, in /tmp:"; echo "$outside"; exit 1; }
echo "check-tmp: nothing left in TMPDIR or in /tmp"
