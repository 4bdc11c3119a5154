#!/bin/bash
# The agreement test against a small house of two rooms and its build: it
# passes the house as it stands, and fails on each way the table, the build
# and the pages can part.
# Usage: layering_agreement_selftest.sh LAYERING_AGREEMENT_CMAKE
set -u
agreement=$1
house=$(mktemp -d "${TMPDIR:-/tmp}/agreement.XXXXXX") || exit 1
trap 'rm -rf "$house"' EXIT
mkdir -p "$house"/src/low "$house"/src/high "$house"/docs "$house"/build/src/low "$house"/build/src/high

# table-row-of-high, include folders of high's target, the README's rows, more rows
write_house() {
    cat >"$house/docs/architecture.md" <<EOF
The rooms: \`src/low\` and \`src/high\`.
<!-- includes -->
| folder | may include | display libraries |
|---|---|---|
| \`src/low\` | — | — |
| \`src/high\` | $1 | — |
${4:-}<!-- end includes -->
EOF
    printf '# Velmiran\n\n## Layout\n\n| folder | what |\n|---|---|\n%b\n## Next\n' "$3" >"$house/README.md"
    cat >"$house/build/compile_commands.json" <<EOF
[
{
  "directory": "$house/build/src/low",
  "command": "c++ -I$house/src/low -o CMakeFiles/low.dir/low.cpp.o -c $house/src/low/low.cpp",
  "file": "$house/src/low/low.cpp"
},
{
  "directory": "$house/build/src/high",
  "command": "c++ -I$house/src/high $2 -o CMakeFiles/high.dir/high.cpp.o -c $house/src/high/high.cpp",
  "file": "$house/src/high/high.cpp"
}
]
EOF
}

rooms='| `src/low` | the bottom |\n| `src/high` | the top |\n'
agrees() {
    cmake -DSOURCE_DIR="$house" -DBUILD_DIR="$house/build" -P "$agreement" >"$house/out" 2>&1
}

failed=0
write_house '`src/low`' "-I$house/src/low -I/usr/include/freetype2 -I$house/build/generated" "$rooms"
agrees || { echo "FAIL: the house as it stands disagrees: $(cat "$house/out")"; failed=1; }

# what is wrong; row of high; include folders of high; README rows; what the failure says
while IFS=';' read -r what row includes readme says; do
    write_house "$row" "${includes//HOUSE/$house}" "$readme"
    if agrees; then
        echo "FAIL: $what passes"
        failed=1
    elif ! grep -q "$says" "$house/out"; then
        echo "FAIL: $what is refused without saying \"$says\": $(cat "$house/out")"
        failed=1
    fi
done <<'EOF'
a target given a folder its row does not name;—;-IHOUSE/src/low;| `src/low` | the bottom |\n| `src/high` | the top |\n;is given the include folder src/low
a row naming a folder no target is given;`src/low`;-I/usr/include;| `src/low` | the bottom |\n| `src/high` | the top |\n;names src/low, but no target
a room the README's layout leaves out;`src/low`;-IHOUSE/src/low;| `src/low` | the bottom |\n;neither src/high
a README row of a folder that is gone;`src/low`;-IHOUSE/src/low;| `src/low` | the bottom |\n| `src/high` | the top |\n| `src/gone` | moved |\n;names src/gone
EOF

# A row of a folder that is gone.
write_house '`src/low`' "-I$house/src/low" "$rooms" $'| `src/gone` | — | — |\n'
agrees && { echo "FAIL: a row of a folder that is gone passes"; failed=1; }
grep -q 'the table names src/gone, which is no folder' "$house/out" ||
    { echo "FAIL: the row of a folder that is gone is not named: $(cat "$house/out")"; failed=1; }

# A target built in a folder the table does not name.
write_house '`src/low`' "-I$house/src/low" "$rooms"
mkdir -p "$house/src/extra" "$house/build/src/extra"
sed -i "s|^\[$|[\n{\n  \"directory\": \"$house/build/src/extra\",\n  \"command\": \"c++ -o CMakeFiles/extra.dir/x.cpp.o -c x.cpp\",\n  \"file\": \"$house/src/extra/x.cpp\"\n},|" \
    "$house/build/compile_commands.json"
agrees && { echo "FAIL: a target outside the table passes"; failed=1; }
grep -q 'extra: built in src/extra' "$house/out" || { echo "FAIL: the target outside the table is not named: $(cat "$house/out")"; failed=1; }
exit $failed
