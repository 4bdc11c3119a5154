#!/bin/bash
# Bash completes the programs' options as bash-completion loads them: every
# option --help lists, the adapters after --adapter, file names after an
# option that names a file, nothing after one that takes a number.
# Usage: completion_test.sh PAGES_DIR PROGRAM...
pages=$(realpath "$1")
shift
export LC_ALL=C
# shellcheck disable=SC1091
. /usr/share/bash-completion/bash_completion || exit 1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/completion_test.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
touch "$tmp/keys.txt" "$tmp/orbit.png"

# What completing the last word of the line offers in the scratch folder,
# sorted, one a line.
offered() {
    cd "$tmp" || return
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    # as typed: bash splits --opt=value into three words
    COMP_LINE=$1
    local previous=$1 word
    for word in "${@:2}"; do
        if [ "$word" = = ] || [ "$previous" = = ]; then COMP_LINE+=$word; else COMP_LINE+=" $word"; fi
        previous=$word
    done
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

status=0
expect() {
    [ "$2" = "$3" ] || {
        echo "FAIL: $name: completing '$1' offers:"
        echo "$2"
        echo "expected:"
        echo "$3"
        status=1
    }
}
for program in "$@"; do
    name=$(basename "$program" .emulated)
    # shellcheck disable=SC1090
    . "$pages/$name.bash"
    function=$(complete -p "$name" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    [ -n "$function" ] || { echo "FAIL: no completion for $name"; status=1; continue; }
    listed=$("$program" --help | sed -n 's/^  \(-h, \)\{0,1\}\(--[a-z-]*\).*/\2/p' | sort)
    expect "$name --" "$(offered "$name" --)" "$listed"
    expect "$name --inspector-" "$(offered "$name" --inspector-)" \
        "$(printf '%s\n' "$listed" | grep -- '^--inspector-')"
    expect "$name --png " "$(offered "$name" --png "")" "$(printf 'keys.txt\norbit.png')"
    expect "$name --keys-file=k" "$(offered "$name" --keys-file = k)" "keys.txt"
    expect "$name --rate " "$(offered "$name" --rate "")" ""
    if [ "$name" = velmiran ]; then
        expect "$name --adapter " "$(offered "$name" --adapter "")" "$(printf 'cga\nega\nvga')"
    else
        printf '%s\n' "$listed" | grep -qx -- --adapter && { echo "FAIL: $name lists --adapter"; status=1; }
    fi
done
exit $status
