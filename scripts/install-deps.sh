#!/usr/bin/env bash
# Makes sure the Debian packages that a make target needs are installed.
#   install-deps.sh build|test|bench|deb|distro ...
# As root it installs what is missing with apt-get; otherwise it prints the one
# "sudo apt-get install ..." line that is needed and fails.
set -euo pipefail

build=(cmake make g++ pkg-config libpng-dev libgif-dev libvpx-dev libsdl2-dev libsdl2-ttf-dev
    libfontconfig1-dev fonts-dejavu-core libx11-dev libxext-dev libxrandr-dev libwayland-dev)
test=(libgtest-dev libgmock-dev xvfb xauth xdotool imagemagick x11-utils python3 xscreensaver xsecurelock
    mate-screensaver dbus-daemon dconf-gsettings-backend libglib2.0-bin libxml2-utils
    clang libclang-rt-dev xclip libx11-dev x11-apps xfonts-base debhelper dpkg-dev lintian appstream binutils ffmpeg
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils openbox i3-wm xfwm4 xfce4-panel
    sway grim swayidle wtype patchelf dbus-x11 strace jq)
bench=(libbenchmark-dev dpkg-dev xvfb xauth x11-utils xscreensaver-data-extra xdotool openbox imagemagick
    xtrace sway grim patchelf)
deb=(build-essential debhelper dpkg-dev lintian)
distro=(debootstrap iproute2 dpkg-dev diffoscope-minimal)

wanted=()
for group in "$@"; do
    case "$group" in
    build) wanted+=("${build[@]}") ;;
    test) wanted+=("${build[@]}" "${test[@]}") ;;
    bench) wanted+=("${build[@]}" "${bench[@]}") ;;
    deb) wanted+=("${build[@]}" "${deb[@]}") ;;
    distro) wanted+=("${distro[@]}") ;;
    *)
        echo "install-deps.sh: unknown group '$group'" >&2
        exit 2
        ;;
    esac
done

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        case " ${missing[*]-} " in *" $package "*) ;; *) missing+=("$package") ;; esac
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
    # Fonts installed alongside others (MATE's brings its own) are all in fontconfig's cache
    # before the first test asks it for DejaVu Sans.
    fc-cache >/dev/null 2>&1 || true
else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
fi
