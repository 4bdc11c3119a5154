#!/bin/bash
# Every function of the browser build's list of those that may suspend
# (web/may_suspend.txt), kept or inlined, is defined in the sources: a rename
# on the way from the entry to the backend's show or wait fails here, not only
# in a browser at run time. Usage: asyncify_names.sh SOURCE_DIR
set -u
cd "$1" || exit 1
sources=$(git ls-files 'src/*.cpp' 'src/*.h' 'web/*.cpp')
failed=0
count=0
while read -r line; do
    case $line in '' | '#'*) continue ;; esac
    count=$((count + 1))
    where=${line%% *}
    function=$(echo "${line#* }" | sed 's/^ *//; s/ *$//')
    # velmiran_page_run, mainloop(*), (anonymous namespace)::tick(*)
    name=$(echo "$function" | sed 's/^(anonymous namespace):://; s/(\*)$//')
    if [ "$where" != kept ] && [ "$where" != inlined ]; then
        echo "web/may_suspend.txt: \"$line\" is neither kept nor inlined"
        failed=1
    elif ! [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
        echo "web/may_suspend.txt: \"$function\" is not one function's name"
        failed=1
    # a definition: a line at the left margin, after any attribute, that opens a function's body
    elif ! grep -Eq "^(\[\[[^]]*\]\] )?[A-Za-z_][^=;(]*[ *&]${name}\(.*\)( const)? \{" $sources; then
        echo "web/may_suspend.txt: \"$function\" names no function defined in the sources"
        failed=1
    fi
done <web/may_suspend.txt
[ "$count" -gt 0 ] || { echo "web/may_suspend.txt is empty"; exit 1; }
exit $failed
