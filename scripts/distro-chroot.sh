#!/usr/bin/env bash
# A minimal Debian system of a given release, kept under the build folder, to try the tree
# (or its packages) there as a new user of that release would.
#   distro-chroot.sh [--with FILE ...] DIST ROOT [command ...]
# The first use of DIST runs debootstrap (minbase, plus git and make) and keeps the result as
# build/distro/DIST/base.tar; each later use unpacks a fresh ROOT from it, so every run starts
# from the same clean system. Downloaded packages are kept in build/distro/DIST/apt (bound into
# the system's apt cache), so a second run does not fetch them again.
# The command runs chrooted in ROOT, as root, with /proc, /sys, /dev, /dev/pts and /dev/shm
# mounted; the mounts are made in a mount namespace of the script's own and are undone on the
# way out, however it ends (the namespace goes with its last process even after a SIGKILL).
# Processes still running inside ROOT at the end are stopped first.
# Each FILE given with --with is copied to the top of ROOT before the command runs.
# ROOT is left in place afterwards, for a look at what the command left; the next run of the
# same ROOT starts it anew. Nothing is written outside the build folder.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
with=()
while [ "${1:-}" = --with ]; do
    with+=("${2:?--with needs a file}")
    shift 2
done
dist=${1:?usage: distro-chroot.sh DIST ROOT [command ...]}
root=${2:?usage: distro-chroot.sh DIST ROOT [command ...]}
shift 2

case "$dist" in
bookworm | trixie) ;;
*)
    echo "distro-chroot.sh: DIST is bookworm or trixie, not '$dist'" >&2
    exit 2
    ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "distro-chroot.sh: this needs root (debootstrap, chroot and mounts): run it with sudo" >&2
    exit 1
fi
for tool in debootstrap unshare chroot; do
    command -v "$tool" >/dev/null || {
        echo "distro-chroot.sh: $tool is missing (scripts/install-deps.sh distro installs it)" >&2
        exit 1
    }
done

cache="$here/build/distro/$dist"
mkdir -p "$cache/apt"
root=$(realpath -m -- "$root")
case "$root/" in
"$here/build/"?*) ;;
*)
    echo "distro-chroot.sh: ROOT must be inside $here/build, not $root" >&2
    exit 2
    ;;
esac

# Inside the namespace: the mounts, the command, and their undoing.
if [ "${WHIRLPANE_DISTRO_INNER:-}" != 1 ]; then
    if [ ! -f "$cache/base.tar" ]; then
        echo "Making a minimal $dist system (debootstrap, once; kept in $cache/base.tar)"
        staging="$cache/base.staging"
        rm -rf -- "$staging"
        debootstrap --variant=minbase --include=git,make,ca-certificates \
            "$dist" "$staging" http://deb.debian.org/debian >"$cache/debootstrap.log" 2>&1 || {
            tail -n 20 "$cache/debootstrap.log" >&2
            echo "distro-chroot.sh: debootstrap failed; its log is $cache/debootstrap.log" >&2
            exit 1
        }
        rm -rf -- "$staging/var/cache/apt/archives/"*.deb "$staging/var/lib/apt/lists/"*_Packages
        tar --numeric-owner -C "$staging" -cf "$cache/base.tar.part" .
        mv -- "$cache/base.tar.part" "$cache/base.tar"
        rm -rf -- "$staging"
    fi
    # A ROOT still mounted by a run that is going on is not unpacked over.
    if grep -qF " $root/" /proc/*/mountinfo 2>/dev/null; then
        echo "distro-chroot.sh: $root is in use by another run" >&2
        exit 1
    fi
    rm -rf --one-file-system -- "$root"
    mkdir -p -- "$root"
    tar --numeric-owner -C "$root" -xf "$cache/base.tar"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    for file in "${with[@]}"; do
        cp -- "$file" "$root/"
    done
    export WHIRLPANE_DISTRO_INNER=1
    exec unshare --mount --propagation private -- "$0" "$dist" "$root" "$@"
fi

mounted=()
stop_inside() {
    # Whatever the command left running in ROOT (a display server, a bus) is ended, by id.
    local signal pid link
    for signal in TERM KILL; do
        for pid in $(ls /proc | grep -E '^[0-9]+$'); do
            [ "$pid" != $$ ] || continue
            link=$(readlink "/proc/$pid/root" 2>/dev/null) || continue
            [ "$link" = "$root" ] && kill "-$signal" "$pid" 2>/dev/null || true
        done
        [ "$signal" = KILL ] || sleep 1
    done
}
undo() {
    local status=$? i
    trap - EXIT INT TERM HUP
    stop_inside
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l -- "${mounted[i]}" 2>/dev/null || true
    done
    exit "$status"
}
trap undo EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mount_at() { # TARGET mount-arguments...
    local target="$root$1"
    shift
    mkdir -p -- "$target"
    mount "$@" "$target"
    mounted+=("$target")
}
mount_at /proc -t proc proc
mount_at /sys -t sysfs -o ro sysfs
# A /dev of its own with the usual nodes, so that nothing done inside reaches the host's.
mount_at /dev -t tmpfs -o mode=0755,nosuid tmpfs
for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$node"
    mknod -m 0666 "$root/dev/$name" c "$major" "$minor"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount_at /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts
ln -s pts/ptmx "$root/dev/ptmx"
mount_at /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs
mount_at /var/cache/apt/archives --bind "$cache/apt"

if [ $# -eq 0 ]; then
    set -- bash -l
fi
status=0
chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" || status=$?
exit "$status"
