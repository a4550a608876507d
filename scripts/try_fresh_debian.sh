#!/usr/bin/env bash
# Tries the README's two set-up commands as a newcomer would, in a fresh
# Debian root made with debootstrap: a clone of the checkout (its committed
# files only) inside it, then the first command (vorn alone, fed choice 3 so
# that it closes) and the second (everything, every test), each timed.
# Needs root, debootstrap and a reachable Debian mirror; CI does not run it.
#
#   scripts/try_fresh_debian.sh [ROOT_DIR]      (default /tmp/vorn-fresh-debian)
#
# Environment: MIRROR (default http://deb.debian.org/debian), SUITE (default
# bookworm), JOBS (build jobs inside the root, default 4), SECOND=0 stops
# after the first command.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/tmp/vorn-fresh-debian}
mirror=${MIRROR:-http://deb.debian.org/debian}
suite=${SUITE:-bookworm}
jobs=${JOBS:-4}

if [ "$(id -u)" -ne 0 ]; then
  echo "try_fresh_debian.sh: debootstrap and chroot need root" >&2
  exit 2
fi

seconds_since() { echo $(( $(date +%s) - $1 )); }

if [ ! -x "$root/bin/bash" ]; then
  start=$(date +%s)
  debootstrap --variant=minbase "$suite" "$root" "$mirror"
  echo "debootstrap: $(seconds_since "$start") s"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "deb $mirror $suite main" > "$root/etc/apt/sources.list"

mounted=()
mount_in_root() {
  mountpoint -q "$root/$2" || { mount "${@:3}" "$1" "$root/$2"; mounted+=("$root/$2"); }
}
unmount_all() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
}
trap unmount_all EXIT
mount_in_root proc proc -t proc
mount_in_root sysfs sys -t sysfs
mount_in_root /dev dev --bind
mount_in_root devpts dev/pts -t devpts
mount_in_root tmpfs dev/shm -t tmpfs

# The newcomer's clone: the committed files, nothing built.
rm -rf "$root/root/vorn"
git clone -q --no-local "$repo" "$root/root/vorn"

# The page's build fetches CaDiCaL's sources from the same mirror (checked
# by their SHA-256 sum), which needs no certificate of this machine's.
in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  TERM=dumb JOBS="$jobs" DEBIAN_MIRROR="$mirror" "$@"; }

# Runs a command in the clone and says how long it took and how it ended.
timed() {
  local what=$1 start status=0
  start=$(date +%s)
  in_root /bin/bash -c "cd /root/vorn && $2" || status=$?
  echo "$what: $(seconds_since "$start") s, exit status $status"
  return "$status"
}

timed "first command (install, build and start vorn)" 'echo 3 | scripts/setup.sh'
[ "${SECOND:-1}" = 0 ] && exit 0
timed "second command (install the rest, build everything, every test)" \
  'scripts/setup.sh --all'

