#!/bin/sh
# cmake --install puts everything in its place under a prefix, a space in its
# name included: the programs in bin, the window's module in lib/velmiran,
# the driver file, manual pages, completion, desktop entry, metadata, icons.
# Usage: install_test.sh BUILD_DIR WINDOW(0|1)
build=$1
window=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/install_test.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/a prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 || { cat "$tmp/log"; echo "FAIL: cmake --install"; exit 1; }

status=0
expected="bin/velmiran bin/velmiran-svga share/velmiran/SVGA16.BGI
share/man/man1/velmiran.1 share/man/man1/velmiran-svga.1
share/bash-completion/completions/velmiran share/bash-completion/completions/velmiran-svga
share/applications/local.velmiran.Velmiran.desktop share/metainfo/local.velmiran.Velmiran.metainfo.xml
share/icons/hicolor/scalable/apps/velmiran.svg"
for size in 16 32 48 64 128 256; do
    expected="$expected share/icons/hicolor/${size}x$size/apps/velmiran.png"
done
[ "$window" = 1 ] && expected="$expected lib/velmiran/velmiran-sdl.so"
for file in $expected; do
    [ -s "$prefix/$file" ] || { echo "FAIL: nothing installed as $file"; status=1; }
done
for program in velmiran velmiran-svga; do
    [ -x "$prefix/bin/$program" ] || { echo "FAIL: bin/$program is not executable"; status=1; }
done
# bash-completion loads each program's completion on demand from the share
# folders it is given, ~/.local/share and /usr/share among them
for program in velmiran velmiran-svga; do
    BASH_COMPLETION_USER_DIR=$tmp/none XDG_DATA_DIRS="$prefix/share" bash -c '. /usr/share/bash-completion/bash_completion &&
        __load_completion "$1" && complete -p "$1"' - "$program" >/dev/null 2>&1 ||
        { echo "FAIL: bash-completion does not find the completion of $program"; status=1; }
done
# nothing else: no tools, tests or static libraries
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | while read -r file; do
    case " $(echo $expected) " in *" $file "*) ;; *) echo "$file" ;; esac
done)
[ -z "$extra" ] || { echo "FAIL: installed besides:"; echo "$extra"; status=1; }
exit $status
