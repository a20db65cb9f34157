#!/usr/bin/env bash
# Proves the README's two commands on a fresh Debian 12: builds a minimal
# chroot with debootstrap, clones the committed repository into it and runs
# ./test.sh and ./run.sh there, with nothing installed by hand. Needs root.
#   scripts/fresh-machine-check.sh [chroot folder]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/mrv-fresh-bookworm}
mirror=http://deb.debian.org/debian

command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap
if [ ! -x "$root/usr/bin/apt-get" ]; then
    debootstrap --variant=minbase bookworm "$root" "$mirror"
    cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
    chroot "$root" apt-get update -qq
    chroot "$root" apt-get install -y -qq --no-install-recommends git ca-certificates
fi

mounts=(proc sys dev dev/pts)
cleanup() { for m in dev/pts dev sys proc; do umount -l "$root/$m" 2>/dev/null || true; done; }
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

rm -rf "$root/work/repo"
mkdir -p "$root/work"
git clone -q "$repo" "$root/work/repo"

chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin CI=true \
    bash -c 'cd /work/repo && ./test.sh && ./run.sh </dev/null'
