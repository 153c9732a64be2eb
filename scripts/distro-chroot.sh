#!/usr/bin/env bash
# A minimal Debian system of a given release, kept under the build folder, to try the tree
# (or its packages) there as a new user of that release would.
#   distro-chroot.sh [--again] [--offline] [--with FILE ...] DIST ROOT [command ...]
# The first use of DIST runs debootstrap (minbase, plus git and make) and keeps the result as
# build-distro/DIST/base.tar; each later use unpacks a fresh ROOT from it, so every run starts
# from the same clean system. Downloaded packages are kept in build-distro/DIST/apt (linked
# into the system's apt cache and back), so a second run does not fetch them again.
# The command runs chrooted in ROOT, as root, with /proc, /sys, /dev, /dev/pts and /dev/shm
# mounted; the mounts are made in a mount namespace of the script's own and are undone on the
# way out, however it ends (the namespace goes with its last process even after a SIGKILL).
# It runs in a process namespace of its own: processes still running there at the end are
# stopped first.
# --again enters ROOT as the last run left it (to go on from there, or to look into what
# failed). --offline runs the command in a network namespace of its own, with only a loopback:
# the abstract sockets of X servers belong to the network namespace, so without it an X
# server started inside meets the host's and other systems' servers of the same number.
# Each FILE given with --with is copied to the top of ROOT before the command runs.
# ROOT is left in place afterwards, for a look at what the command left; the next run of the
# same ROOT starts it anew. Nothing is written outside build-distro.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
with=()
again=""
offline=""
while :; do
    case "${1:-}" in
    --with)
        with+=("${2:?--with needs a file}")
        shift 2
        ;;
    --again)
        again=yes
        shift
        ;;
    --offline)
        offline=yes
        shift
        ;;
    *) break ;;
    esac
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

cache="$here/build-distro/$dist"
root=$(realpath -m -- "$root")
# ROOT is emptied first: only a folder of its own beside the release's cache will do.
case "$(dirname -- "$root")/$(basename -- "$root")" in
"$cache"/apt | "$cache"/deb | "$cache"/base.*) ok="" ;;
"$cache"/[A-Za-z0-9]*) ok=yes ;;
*) ok="" ;;
esac
if [ -z "$ok" ] || [ "$(dirname -- "$root")" != "$cache" ]; then
    echo "distro-chroot.sh: ROOT must be a folder of its own in $cache, not $root" >&2
    exit 2
fi
for tool in debootstrap unshare chroot ${offline:+ip}; do
    command -v "$tool" >/dev/null || {
        echo "distro-chroot.sh: $tool is missing (scripts/install-deps.sh distro installs it)" >&2
        exit 1
    }
done
mkdir -p "$cache/apt"

# Outside: the system unpacked, then this script again as the first process of a namespace.
# Inside (there and only there its process id is 1): the mounts, the command, their undoing.
if [ $$ != 1 ]; then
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
    if [ -z "$again" ] || [ ! -d "$root/etc" ]; then
        rm -rf --one-file-system -- "$root"
        mkdir -p -- "$root"
        tar --numeric-owner -C "$root" -xf "$cache/base.tar"
    fi
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    # The packages downloaded before, linked in (each run has its own apt lock); those this
    # run downloads are linked back on the way out.
    mkdir -p "$root/var/cache/apt/archives"
    find "$cache/apt" -maxdepth 1 -name '*.deb' -exec ln -f -t "$root/var/cache/apt/archives" {} +
    for file in "${with[@]}"; do
        cp -- "$file" "$root/"
    done
    # A process namespace too: what runs inside sees, and can signal, only its own processes
    # (tests there end their users' processes by uid, which the host's users may share), and
    # all of them end with this script, however it ends.
    # unshare itself takes no notice of SIGTERM or SIGINT: a signal to this script ends it,
    # which sends SIGTERM to the namespace's first process, whose undoing is then waited for.
    exec 3<&0
    # A command put in the background starts with SIGINT and SIGQUIT ignored: given back.
    env --default-signal=INT,QUIT \
        unshare --mount --propagation private --pid --fork --kill-child=TERM ${offline:+--net} -- \
        "$0" ${offline:+--offline} "$dist" "$root" "$@" 0<&3 3<&- &
    namespace=$!
    exec 3<&-
    end_namespace() {
        local inner
        inner=$(cat "/proc/$namespace/task/$namespace/children" 2>/dev/null || true)
        kill -KILL "$namespace" 2>/dev/null || true
        wait "$namespace" 2>/dev/null || true
        for _ in $(seq 1 600); do
            [ -n "$inner" ] && [ -d "/proc/${inner%% *}" ] || break
            sleep 0.1
        done
        exit "$1"
    }
    trap 'end_namespace 130' INT
    trap 'end_namespace 143' TERM
    trap 'end_namespace 129' HUP
    status=0
    wait "$namespace" || status=$?
    exit "$status"
fi

mounted=()
stop_inside() {
    # Whatever the command left running (a display server, a bus) is ended, by id: this script
    # is the first process of the namespace, and ROOT's /proc lists the others.
    local signal entry pid
    [ -d "$root/proc/1" ] || return 0
    for signal in TERM KILL; do
        for entry in "$root"/proc/[0-9]*; do
            pid=${entry##*/}
            [ "$pid" != 1 ] && kill "-$signal" "$pid" 2>/dev/null || true
        done
        [ "$signal" = KILL ] || sleep 1
    done
}
undo() {
    local status=$? i
    trap '' INT TERM HUP
    trap - EXIT
    stop_inside
    find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec ln -f -t "$cache/apt" {} + \
        2>/dev/null || true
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
# ROOT a mount of its own, as the root of a real system is (unshare inside needs it).
mount --bind -- "$root" "$root"
mounted+=("$root")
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
if [ -n "$offline" ]; then
    ip link set lo up
fi

if [ $# -eq 0 ]; then
    set -- bash -l
fi
# In the background, so that a signal to this script runs its trap at once rather than after
# the command; the command keeps this script's input, and SIGINT and SIGQUIT as they should
# be, all the same.
exec 3<&0
env --default-signal=INT,QUIT chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" 0<&3 3<&- &
command_pid=$!
exec 3<&-
status=0
wait "$command_pid" || status=$?
exit "$status"
