#!/bin/bash
# Every pattern of the browser build's list of functions that may suspend
# (web/may_suspend.txt) names a function defined in the sources: a rename on
# the way from the entry to the backend's show or wait fails here, not only in
# a browser at run time. Usage: asyncify_names.sh SOURCE_DIR
set -u
cd "$1" || exit 1
sources=$(git ls-files 'src/*.cpp' 'src/*.h' 'web/*.cpp')
failed=0
count=0
while read -r pattern; do
    [ -n "$pattern" ] || continue
    count=$((count + 1))
    name=${pattern#\*::}
    [ "$name" = "$pattern" ] || name="*$name"
    regex=$(printf '%s' "$name" | sed 's/\*/[A-Za-z0-9_]*/g')
    # a definition: a line at the left margin that opens a function's body
    if ! grep -Eq "^[A-Za-z_][^=;(]*[ *&]${regex}\(.*\)( const)? \{$" $sources; then
        echo "web/may_suspend.txt: \"$pattern\" names no function defined in the sources"
        failed=1
    fi
done <web/may_suspend.txt
[ "$count" -gt 0 ] || { echo "web/may_suspend.txt is empty"; exit 1; }
exit $failed
