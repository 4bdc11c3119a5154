#!/bin/sh
# Builds the Debian packages the Debian way, dpkg-buildpackage -us -uc -b, in
# a copy of the tree under OUT (build-deb), where the packages land, and
# checks them with lintian: no errors.
# Usage: make-deb.sh [OUT]
set -e
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
rm -rf "$out"
mkdir -p "$out/velmiran"
# the tree as git sees it, uncommitted changes included, no build folders
git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$out/velmiran"
# the copy is no checkout: the build is told the commit
VELMIRAN_COMMIT=$(git describe --always --dirty --abbrev=12 --exclude='*' 2>/dev/null || true)
export VELMIRAN_COMMIT
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=${JOBS:-4}}"
(cd "$out/velmiran" && dpkg-buildpackage -us -uc -b)
lintian --fail-on error --tag-display-limit 0 "$out"/velmiran_*.changes
ls "$out"/*.deb
