#!/bin/bash
# The Debian packages as an administrator meets them: built by make-deb.sh
# into OUT, installed with `apt install ./velmiran_*.deb ./velmiran-web_*.deb`
# in a clean bookworm root that debootstrap makes from the mirror this
# machine's apt sources name, and run there: headless, and in a window on an
# Xvfb display, each program finding its driver file and window module where
# the package put them.
# Needs root (debootstrap, chroot). The bootstrapped root is kept as a tar in
# OUT-root to be unpacked afresh for each run.
# Usage: test-deb.sh [OUT]
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "test-deb: debootstrap and chroot need root" >&2; exit 1; }
out=$(realpath -m "${1:-build-deb}")
cache=$out-root
started=$(date +%s)

scripts/make-deb.sh "$out"

# The first bookworm mirror of the apt sources, deb822 or one-line style.
mirror() {
    awk -v RS= '/(^|\n)Types:[^\n]*deb([ \n]|$)/ && /(^|\n)Suites:[^\n]* bookworm([ \n]|$)/ {
        if (match($0, /(^|\n)URIs: *[^ \n]+/)) {
            uri = substr($0, RSTART, RLENGTH); sub(/.*URIs: */, "", uri); print uri; exit
        }
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null
    sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null
}
if [ ! -s "$cache/bookworm.tar" ]; then
    source_uri=$(mirror | head -n1)
    [ -n "$source_uri" ] || { echo "test-deb: no bookworm source in /etc/apt" >&2; exit 1; }
    rm -rf "$cache"
    mkdir -p "$cache"
    debootstrap --variant=minbase bookworm "$cache/root" "$source_uri" >"$cache/debootstrap.log"
    tar -C "$cache/root" -cf "$cache/bookworm.tar" .
    rm -rf "$cache/root"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/velmiran-root.XXXXXX")
work=$(mktemp -d "${TMPDIR:-/tmp}/velmiran-deb.XXXXXX")
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    umount "$root/proc" 2>/dev/null || true
    # nothing of the host's may be mounted in the root when it goes
    if ! grep -q " $root/" /proc/mounts; then rm -rf "$root"; fi
    rm -rf "$work"
}
trap cleanup EXIT
tar -C "$root" -xf "$cache/bookworm.tar"
# the root reaches Debian's packages the way this machine does
rm -f "$root/etc/apt/sources.list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && cp "$file" "$root$file"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mkdir -p "$root/tmp/debs"
cp "$out"/velmiran_*.deb "$out"/velmiran-web_*.deb "$root/tmp/debs/"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
in_root apt-get update -q >"$work/apt.log"
in_root sh -c 'cd /tmp/debs && DEBIAN_FRONTEND=noninteractive apt install -y -q ./velmiran_*.deb ./velmiran-web_*.deb' \
    >>"$work/apt.log" 2>&1 || { cat "$work/apt.log"; echo "FAIL: apt install"; exit 1; }

status=0
fail() {
    echo "FAIL: $*"
    status=1
}
for file in /usr/bin/velmiran /usr/bin/velmiran-svga /usr/lib/velmiran/velmiran-sdl.so \
    /usr/share/velmiran/SVGA16.BGI /usr/share/man/man1/velmiran.1.gz \
    /usr/share/man/man1/velmiran-svga.1.gz /usr/share/bash-completion/completions/velmiran \
    /usr/share/applications/local.velmiran.Velmiran.desktop \
    /usr/share/metainfo/local.velmiran.Velmiran.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/velmiran.svg \
    /usr/share/icons/hicolor/48x48/apps/velmiran.png /usr/share/velmiran/web/velmiran.html \
    /usr/share/velmiran/web/velmiran-svga.html /usr/share/velmiran/web/velmiran-sw.js \
    /usr/share/velmiran/web/velmiran.webmanifest /usr/share/velmiran/web/velmiran-svga.webmanifest \
    /usr/share/velmiran/web/velmiran.svg /usr/share/velmiran/web/velmiran-256.png; do
    [ -s "$root$file" ] || fail "the package installed no $file"
done
in_root velmiran --version | grep -q '^velmiran 1\.' || fail "velmiran --version"

# Headless: the screens at their sizes, the high-resolution one from the
# installed driver file, the inspector's with the font the package depends on.
for program in velmiran velmiran-svga; do
    in_root "$program" --headless --keys "c:-0.5,0.56 S*16" --png "/tmp/$program.png" \
        --inspector-png "/tmp/$program-inspector.png" 2>"$work/err" ||
        fail "$program headless: $(cat "$work/err")"
done
for picture in velmiran.png:640x480 velmiran-svga.png:1024x768; do
    file=$root/tmp/${picture%%:*}
    [ "$(identify -format '%wx%h' "$file" 2>/dev/null)" = "${picture#*:}" ] ||
        fail "${picture%%:*} is not ${picture#*:}"
done

# In a window: the module loads, the window opens, Esc ends the run with 255.
# The X server's abstract socket is shared with the root, which has no /tmp/.X11-unix.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q '^[0-9]' "$work/display" 2>/dev/null && break
    sleep 0.1
done
display=":$(head -n1 "$work/display")"
for program in velmiran velmiran-svga; do
    chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$display" SDL_AUDIODRIVER=dummy \
        "$program" --scale 1 2>"$work/err" &
    pid=$!
    window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name "^$program: " | head -n1) ||
        true
    if [ -n "$window" ]; then
        # the window may be gone before the key's release reaches it
        DISPLAY=$display xdotool key --window "$window" Escape 2>/dev/null || true
    else
        fail "$program opened no window: $(cat "$work/err")"
        kill "$pid"
    fi
    code=0
    wait "$pid" || code=$?
    [ -z "$window" ] || [ "$code" -eq 255 ] || fail "$program in a window ended with $code: $(cat "$work/err")"
done

[ "$status" -eq 0 ] && echo "test-deb: the package installs and runs in a clean bookworm root" \
    "($(($(date +%s) - started)) s)"
exit $status
