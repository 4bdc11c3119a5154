#!/bin/sh
# Installs the Debian packages the build and the tests need; skips what is there.
set -e
PACKAGES="cmake g++ make pkg-config libsdl2-dev libx11-dev libpng-dev hershey-fonts-data
libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick time
libgif-dev locales
clang libclang-rt-14-dev valgrind
clang-format
libfreetype-dev fonts-dejavu-core
g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 zlib1g-dev:arm64 libgif-dev:arm64 libstdc++6:arm64
libfreetype-dev:arm64"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && locale -a | grep -qix de_DE.utf8 && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "installing:$missing"
# The 64-bit ARM cross build takes its libraries from Debian's arm64 packages.
dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
# The orbit file's tests print under a locale with a decimal comma.
locale -a | grep -qix de_DE.utf8 || $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
