#!/bin/sh
# Installs the Debian packages a set of targets needs; skips what is there.
# Usage: install-deps.sh [run|deb|test|all]
#   run   what building and running the two programs needs (make run, make install)
#   deb   that and the tools that build and check the Debian package (make deb)
#   test  those and what the tests, the benchmarks and the other builds need
#   all   that and the browser tests' driver from the lock file (the default)
set -e
set_name=${1:-all}
case $set_name in
run | deb | test | all) ;;
*)
    echo "usage: install-deps.sh [run|deb|test|all]" >&2
    exit 2
    ;;
esac

PACKAGES="cmake g++ make pkg-config libsdl2-dev libx11-dev libpng-dev libgif-dev
libfreetype-dev fonts-dejavu-core hershey-fonts-data"
[ "$set_name" != run ] && PACKAGES="$PACKAGES debhelper dpkg-dev lintian emscripten"
if [ "$set_name" = test ] || [ "$set_name" = all ]; then
    PACKAGES="$PACKAGES
debootstrap desktop-file-utils appstream bash-completion man-db
libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick librsvg2-bin time locales
clang libclang-rt-14-dev valgrind clang-format
g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 zlib1g-dev:arm64 libgif-dev:arm64 libstdc++6:arm64
libfreetype-dev:arm64
emscripten chromium nodejs"
    # Debian's nodejs comes without npm; a Node.js that brings its own conflicts with it.
    command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
fi

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
if [ -n "$missing" ]; then
    echo "installing:$missing"
    # The 64-bit ARM cross build takes its libraries from Debian's arm64 packages.
    if [ "$set_name" = test ] || [ "$set_name" = all ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
        $SUDO dpkg --add-architecture arm64
    fi
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
[ "$set_name" = run ] || [ "$set_name" = deb ] && exit 0

# The orbit file's tests print under a locale with a decimal comma.
locale -a | grep -qix de_DE.utf8 || $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
[ "$set_name" = test ] && exit 0

# The browser tests' driver (playwright-core, which drives Debian's chromium
# and downloads no browser), exactly as the committed lock file has it.
cd "$(dirname "$0")/.."
need=$(sed -n 's/.*"node": *">=\([0-9]*\)".*/\1/p' package.json)
have=$(node -p 'process.versions.node' 2>/dev/null) || {
    echo "install-deps: no node on the PATH; the browser tests need Node.js $need or newer" >&2
    exit 1
}
if [ "${have%%.*}" -lt "$need" ]; then
    echo "install-deps: $(command -v node) is Node.js $have; the browser tests need $need or newer" \
        "(Debian bookworm's nodejs is 18)" >&2
    exit 1
fi
# Installed again when the lock file names a package or a release that
# node_modules (as npm recorded it there) does not hold.
node -e '
const want = require("./package-lock.json").packages;
let have = {};
try { have = require("./node_modules/.package-lock.json").packages; } catch (e) {}
const stale = Object.keys(want).filter((p) => p && (!have[p] || have[p].version !== want[p].version));
process.exit(stale.length ? 1 : 0);
' || npm ci --no-fund --no-audit
