#!/usr/bin/env bash
# Tries the tree on a clean system of a Debian release as a new contributor would: copies it
# into a fresh minimal system (scripts/distro-chroot.sh) and runs the README's two commands
# there, `make test` and then `make run`, which with no display records ten seconds.
#   distro-check.sh DIST [JOBS]
# Its log is build-distro/DIST/check.log; the system is left in build-distro/DIST/check.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:?usage: distro-check.sh bookworm|trixie [JOBS]}
jobs=${2:-$(nproc)}
case "$dist" in
bookworm | trixie) ;;
*)
    echo "distro-check.sh: DIST is bookworm or trixie, not '$dist'" >&2
    exit 2
    ;;
esac
case "$jobs" in '' | *[!0-9]* | 0)
    echo "distro-check.sh: JOBS must be a number above 0, not '$jobs'" >&2
    exit 2
    ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "distro-check.sh: this needs root (debootstrap, chroot and mounts): run it with sudo" >&2
    exit 1
fi

root="$here/build-distro/$dist/check"
tree="$here/build-distro/$dist/tree.tar"
mkdir -p "$here/build-distro/$dist"
# The tree as it is, uncommitted changes included, without git's store or any build.
tar -C "$here" --exclude=./.git --exclude='./build*' -cf "$tree" .

log="$here/build-distro/$dist/check.log"
echo "Checking the tree on $dist; the log is $log"
# The tree goes into a folder that every user may read, as a clone in /usr/src would be.
# The packages that the two commands install are installed first, through the same script;
# the commands then run offline, in a network namespace of their own, so that the X servers
# of the tests meet no other X server on this machine.
status=0
{
    "$here/scripts/distro-chroot.sh" --with "$tree" "$dist" "$root" /bin/bash -ec '
        mkdir -p /usr/src/whirlpane
        tar -C /usr/src/whirlpane -xf /tree.tar
        rm -f /tree.tar
        cd /usr/src/whirlpane
        echo "== the packages for make test and make deb ($(cat /etc/debian_version))"
        scripts/install-deps.sh test deb
    ' &&
        "$here/scripts/distro-chroot.sh" --again --offline "$dist" "$root" /bin/bash -ec '
        cd /usr/src/whirlpane
        echo "== make test ($(cat /etc/debian_version))"
        make test JOBS='"$jobs"'
        echo "== make run"
        unset DISPLAY WAYLAND_DISPLAY
        make run JOBS='"$jobs"'
        test -s build/whirlpane-run.webm
        echo "== both commands passed on $(cat /etc/debian_version)"
    '
} > >(tee "$log") 2>&1 </dev/null || status=$?
exit "$status"
