#!/bin/sh
# Each manual page reads cleanly with man -l and tells what the program's
# --help tells: every option it lists, and the keys and the exit statuses.
# Usage: manual_test.sh PAGES_DIR PROGRAM...
pages=$1
shift
status=0
for program in "$@"; do
    name=$(basename "$program" .emulated)
    page=$pages/$name.1
    shown=$(MANWIDTH=80 man --warnings -l "$page" 2>"$pages/$name.warnings") || {
        echo "FAIL: man -l $page failed"
        status=1
    }
    [ -s "$pages/$name.warnings" ] && { echo "FAIL: man warns on $page:"; cat "$pages/$name.warnings"; status=1; }
    rm -f "$pages/$name.warnings"
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "KEYS AND MOUSE" "KEY SCRIPTS" \
        "OUTPUT FORMATS" "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        printf '%s\n' "$shown" | grep -qx "$heading" || { echo "FAIL: $name(1) has no $heading"; status=1; }
    done
    # man's formatter may hyphenate words, never the options' names
    options=$("$program" --help | sed -n 's/^  \(-h, \)\{0,1\}\(--[a-z-]*\).*/\2/p')
    [ -n "$options" ] || { echo "FAIL: $name --help lists no options"; status=1; }
    for option in $options; do
        printf '%s\n' "$shown" | grep -q -- "^       \(-h, \)\{0,1\}$option\( \|$\)" ||
            { echo "FAIL: $name(1) does not list $option"; status=1; }
    done
    # justified lines spread their spaces
    for text in "Esc one more step, then quit" "255 Esc ended the run" "128+N signal N" \
        "wheel up / down" "restart,n,c_re,c_im"; do
        printf '%s\n' "$shown" | tr -s ' ' | grep -q -F -- "$text" ||
            { echo "FAIL: $name(1) lacks '$text'"; status=1; }
    done
done
exit $status
