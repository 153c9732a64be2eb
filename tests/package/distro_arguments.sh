#!/usr/bin/env bash
# The clean-system scripts refuse what they cannot safely do before touching anything: an
# unknown release, a folder to empty that is not one of their own (the release's cache above
# all), a bad number of jobs, or no root. Nothing is made in the tree by a refusal.
#   distro_arguments.sh SOURCE_DIR
set -uo pipefail
source=$(readlink -f "$1")
failed=0
before=$(ls -a "$source")

# expected status | message | script and arguments
cases=(
    "2|DIST is bookworm or trixie|distro-chroot.sh sid $source/build-distro/sid/x true"
    "2|DIST is bookworm or trixie|distro-check.sh ../../elsewhere 1"
    "2|DIST is bookworm or trixie|distro-deb.sh ../../elsewhere 1"
    "2|JOBS must be a number above 0|distro-check.sh trixie 0"
    "2|JOBS must be a number above 0|distro-deb.sh bookworm 2x"
    "2|ROOT must be a folder of its own|distro-chroot.sh trixie $source/build-distro/trixie true"
    "2|ROOT must be a folder of its own|distro-chroot.sh trixie $source/build-distro/trixie/apt true"
    "2|ROOT must be a folder of its own|distro-chroot.sh trixie $source/build-distro/trixie/base.tar true"
    "2|ROOT must be a folder of its own|distro-chroot.sh trixie $source/build-distro/trixie/a/b true"
    "2|ROOT must be a folder of its own|distro-chroot.sh bookworm $source/build-distro/trixie/x true"
    "2|ROOT must be a folder of its own|distro-chroot.sh trixie $source/build-distro/trixie/../../.. true"
    "2|ROOT must be a folder of its own|distro-chroot.sh trixie /tmp/elsewhere true"
)
[ "$(id -u)" -eq 0 ] || cases=() # as another user every case stops at the check for root
for case in "${cases[@]}"; do
    IFS='|' read -r expected message command <<<"$case"
    read -r -a words <<<"$command"
    # Without debootstrap on the PATH: should a check let a case through, the script stops
    # there rather than emptying the folder and making a system.
    said=$(PATH=/usr/bin "$source/scripts/${words[0]}" "${words[@]:1}" 2>&1 </dev/null)
    status=$?
    if [ "$status" != "$expected" ] || ! grep -qF "$message" <<<"$said"; then
        echo "FAIL: $command: status $status (not $expected), said: $said"
        failed=1
    fi
done

# Without root each says so and stops, for the system it would make. As another user, from
# a copy that user can read: the tree may lie in a folder closed to others.
scripts=$(mktemp -d)
trap 'rm -rf "$scripts"' EXIT
cp -r "$source/scripts/." "$scripts/" && chmod -R a+rX "$scripts"
for command in "distro-chroot.sh trixie $source/build-distro/trixie/x true" \
    "distro-check.sh trixie 1" "distro-deb.sh bookworm 1"; do
    read -r script arguments <<<"$command"
    read -r -a words <<<"$arguments"
    as_other=()
    [ "$(id -u)" -eq 0 ] && as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    said=$("${as_other[@]}" bash "$scripts/$script" "${words[@]}" 2>&1 </dev/null)
    status=$?
    if [ "$status" != 1 ] || ! grep -qF "needs root" <<<"$said"; then
        echo "FAIL: $script without root: status $status, said: $said"
        failed=1
    fi
done

[ "$(ls -a "$source")" = "$before" ] || { echo "FAIL: a refusal changed the tree"; failed=1; }
[ "$failed" = 0 ] && echo "distro arguments: ok (${#cases[@]} refusals, and three without root)"
exit "$failed"
