#!/usr/bin/env bash
# The package as Debian builds it, for one release: a source package (dpkg-source -b) of the
# tree as it is, built twice, each time in a fresh minimal system of that release (see
# scripts/distro-chroot.sh) that has only the declared build dependencies (apt-get build-dep
# on the .dsc), in two different folders, by two different users, at two different times and
# in two time zones. The two .deb files must be the same to the bit (diffoscope says how they
# differ when not). Then lintian of that release passes the package and the source package
# with no error and no warning, and in a third fresh system the package installs with
# apt-get, passes its own tests (debian/tests, run by autopkgtest on the installed package),
# and purges leaving the system's files and packages as they were.
#   distro-deb.sh DIST [JOBS]
# The .deb, the source package and the logs end up in build-distro/DIST/deb.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:?usage: distro-deb.sh bookworm|trixie [JOBS]}
jobs=${2:-$(nproc)}
case "$dist" in
bookworm | trixie) ;;
*)
    echo "distro-deb.sh: DIST is bookworm or trixie, not '$dist'" >&2
    exit 2
    ;;
esac
case "$jobs" in '' | *[!0-9]* | 0)
    echo "distro-deb.sh: JOBS must be a number above 0, not '$jobs'" >&2
    exit 2
    ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "distro-deb.sh: this needs root (debootstrap, chroot and mounts): run it with sudo" >&2
    exit 1
fi
chroot_run() { "$here/scripts/distro-chroot.sh" "$@"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

out="$here/build-distro/$dist/deb"
rm -rf -- "$out"
mkdir -p "$out/source"
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
# The source package, from the tree without git's store or any build.
mkdir "$out/source/whirlpane-$version"
tar -C "$here" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$out/source/whirlpane-$version" -xf -
(cd "$out/source" && dpkg-source -b "whirlpane-$version" >"$out/source.log")
rm -rf -- "$out/source/whirlpane-$version"
dsc=$(echo "$out/source/whirlpane_${version}.dsc")
[ -f "$dsc" ] || fail "dpkg-source made no .dsc: $(ls "$out/source")"
echo "Source package: $dsc"

# One build in a fresh system: USER builds in FOLDER with TZ and UMASK, the .deb kept as
# OUT/NAME.deb.
build_once() { # NAME USER FOLDER TZ UMASK
    local name=$1 user=$2 folder=$3 zone=$4 mask=$5
    echo "Building on $dist as $user in $folder ($zone); the log is $out/build-$name.log"
    chroot_run --with "$dsc" --with "$out/source/whirlpane_${version}.tar.xz" \
        "$dist" "$here/build-distro/$dist/build-$name" /bin/bash -ec '
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get build-dep -y -qq --no-install-recommends /whirlpane_'"$version"'.dsc >/dev/null
        useradd --create-home '"$user"'
        mkdir -p '"$folder"'
        chown '"$user"' '"$folder"'
        cp /whirlpane_'"$version"'.dsc /whirlpane_'"$version"'.tar.xz '"$folder"'/
        cd '"$folder"'
        su '"$user"' -s /bin/bash -c "umask '"$mask"'; cd '"$folder"' && \
            dpkg-source -x whirlpane_'"$version"'.dsc src >/dev/null && cd src && \
            TZ='"$zone"' DEB_BUILD_OPTIONS=\"nocheck parallel='"$jobs"'\" dpkg-buildpackage -b -us -uc"
        ' >"$out/build-$name.log" 2>&1 </dev/null || {
        tail -n 30 "$out/build-$name.log" >&2
        fail "the build on $dist failed; its log is $out/build-$name.log"
    }
    local built
    built=$(echo "$here/build-distro/$dist/build-$name/$folder"/whirlpane_*.deb)
    [ -f "$built" ] || fail "no .deb from the build $name"
    cp -- "$built" "$out/$name.deb"
    # Its warning about libc6's diversion of the dynamic loader (the merged /usr of 13) is
    # about the system, not the package.
    local warned
    warned=$(grep 'dpkg-shlibdeps: warning' "$out/build-$name.log" | grep -v 'diversions involved' || true)
    [ -z "$warned" ] || fail "dpkg-shlibdeps warns: $warned"
}
build_once first builder /build/whirlpane Etc/UTC 0022
sleep 2 # a later second, whatever the builds take
build_once second packager /home/packager/some/much/longer/path Pacific/Kiritimati 0002

deb="$out/whirlpane_${version}_$(dpkg --print-architecture).deb"
if cmp -s "$out/first.deb" "$out/second.deb"; then
    echo "Reproducible: the two builds are the same to the bit ($(sha256sum <"$out/first.deb" | cut -c1-16))"
    mv -- "$out/first.deb" "$deb"
    rm -f -- "$out/second.deb"
else
    diffoscope --text "$out/diffoscope.txt" "$out/first.deb" "$out/second.deb" >/dev/null 2>&1 || true
    head -n 60 "$out/diffoscope.txt" >&2
    fail "the two builds differ; diffoscope's account is $out/diffoscope.txt"
fi

# Lintian of the release built for, in the system of the first build.
echo "Lintian of $dist; the log is $out/lintian.log"
chroot_run --with "$deb" --with "$dsc" --with "$out/source/whirlpane_${version}.tar.xz" \
    "$dist" "$here/build-distro/$dist/lintian" /bin/bash -ec '
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends lintian >/dev/null
    lintian --version
    lintian --fail-on error,warning --info --show-overrides /'"$(basename "$deb")"' \
        /whirlpane_'"$version"'.dsc
    ' >"$out/lintian.log" 2>&1 </dev/null || { cat "$out/lintian.log" >&2; fail "lintian on $dist"; }
cat "$out/lintian.log"

# Installed in a fresh system with what its tests need; then, offline (its X servers meet no
# other), tested and purged.
echo "Installing, testing and purging on $dist; the log is $out/install.log"
tar -C "$here" -cf "$out/tests.tar" debian
state='
    state() {
        dpkg-query -W -f="\${binary:Package} \${Version} \${db:Status-Abbrev}\n" | sort
        find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run \
            -o -path /var/cache -o -path /var/lib/apt -o -path /var/log -o -path /src \
            -o -path /var/lib/dpkg \) -prune -o -print | sort
    }'
{
    chroot_run --with "$deb" --with "$out/tests.tar" "$dist" "$here/build-distro/$dist/install" /bin/bash -ec '
    export DEBIAN_FRONTEND=noninteractive
    deb=/'"$(basename "$deb")"'
    apt-get update -qq
    # What the tests need, and what autopkgtest needs to run them from a source tree,
    # installed before the system is taken as it was.
    apt-get install -y -qq --no-install-recommends autopkgtest dpkg-dev ffmpeg xvfb xauth \
        imagemagick python3 >/dev/null
    mkdir /src && tar -C /src -xf /tests.tar
    # autopkgtest compiles its own Python modules when first run: compiled before, instead.
    python3 -m compileall -q /usr/share/autopkgtest >/dev/null
    '"$state"'
    state >/tmp/before
    chmod 644 "$deb"
    apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
    echo "== installed: $(dpkg-query -W whirlpane)"
    ' &&
    chroot_run --again --offline "$dist" "$here/build-distro/$dist/install" /bin/bash -ec '
    export DEBIAN_FRONTEND=noninteractive
    '"$state"'
    whirlpane record /tmp/run.webm --seconds 2
    test -s /tmp/run.webm
    echo "== autopkgtest"
    autopkgtest --no-built-binaries /src -- null
    apt-get purge -y -qq --autoremove whirlpane >/dev/null
    state >/tmp/after
    if ! cmp -s /tmp/before /tmp/after; then
        echo "FAIL: the purge left the system changed:"
        diff /tmp/before /tmp/after || true
        exit 1
    fi
    echo "== purged, the system as it was"
    '
} >"$out/install.log" 2>&1 </dev/null || { cat "$out/install.log" >&2; fail "install, test or purge on $dist"; }
cat "$out/install.log"
echo "Built $deb: reproducible, lintian clean, installed, tested and purged on $dist"
