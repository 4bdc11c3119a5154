#!/bin/bash
# The #include lines of every source file against the table of folders in
# docs/architecture.md: a file may include its own folder's headers and those
# of the folders (or single headers, folder/name.h) its row allows, and only
# a display backend's folder, or the page's, a display library's headers.
# Usage: layering.sh SOURCE_DIR
set -u
root=$1
cd "$root" || exit 1

declare -A allowed
while IFS='|' read -r _ folder may _; do
    folder=$(echo "$folder" | tr -d ' `')
    [ -d "$folder" ] || continue
    allowed[$folder]=$(echo "$may" | tr -d '`,' | sed 's/—//')
done < <(sed -n '/^<!-- includes -->$/,/^<!-- end includes -->$/p' docs/architecture.md | grep '^| `')

[ "${#allowed[@]}" -gt 0 ] || { echo "no table of folders in docs/architecture.md"; exit 1; }

# The folder of a header named in quotes, found by its name among the sources.
declare -A home
while read -r path; do home[$(basename "$path")]=$path; done < <(git ls-files '*.h')

failed=0
while read -r file; do
    folder=$(dirname "$file")
    if [ -z "${allowed[$folder]+set}" ]; then
        echo "$file: its folder $folder is not in the table"
        failed=1
        continue
    fi
    while read -r name; do
        header=${home[$(basename "$name")]:-}
        [ -n "$header" ] || continue # generated at build time
        from=$(dirname "$header")
        [ "$from" = "$folder" ] && continue
        ok=0
        for may in ${allowed[$folder]}; do
            [ "$may" = "$from" ] || [ "$may" = "$header" ] && ok=1
        done
        [ $ok -eq 1 ] || { echo "$file includes $header, which $folder may not"; failed=1; }
    done < <(sed -n 's/^#include "\(.*\)".*/\1/p' "$file")
    case "$folder" in
    src/platform/backends/sdl | src/platform/backends/browser | web) ;;
    *)
        if grep -Eq '^#include <(SDL|X11/|emscripten)' "$file"; then
            echo "$file includes a display library's header"
            failed=1
        fi
        ;;
    esac
done < <(git ls-files 'src/*.cpp' 'src/*.h' 'web/*.cpp' 'tools/*.cpp' 'fuzz/*.cpp' 'bench/*.cpp')
exit $failed
