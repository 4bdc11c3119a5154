#!/bin/sh
# The desktop entry and the AppStream metadata pass their validators, and the
# versions the package, the metadata and the build give agree.
# Usage: desktop_test.sh SOURCE_DIR VERSION
source_dir=$1
version=$2
status=0
out=$(desktop-file-validate "$source_dir/data/local.velmiran.Velmiran.desktop" 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] || { echo "FAIL: desktop-file-validate:"; echo "$out"; status=1; }
appstreamcli validate --no-net --explain "$source_dir/data/local.velmiran.Velmiran.metainfo.xml" ||
    { echo "FAIL: appstreamcli validate"; status=1; }
grep -q "<release version=\"$version\"" "$source_dir/data/local.velmiran.Velmiran.metainfo.xml" ||
    { echo "FAIL: the metadata's newest release is not $version"; status=1; }
packaged=$(sed -n '1s/^velmiran (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
[ "$packaged" = "$version" ] || { echo "FAIL: debian/changelog packages '$packaged', not $version"; status=1; }
exit $status
