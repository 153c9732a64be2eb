#!/usr/bin/env bash
# The Debian package as a user gets it: built by `make deb` (lintian finding no error and no
# warning), installed on this machine with apt-get, then run as installed (a recording, the
# hack under the real XScreenSaver and in its settings list, the add-on as a program) and
# purged, after which nothing of it is left and every package on the machine is as it was.
# Needs root; it will not touch a machine that has a whirlpane package already.
#   package.sh SOURCE_DIR XSCREENSAVER_TEST XSCREENSAVER_LIST_TEST
set -euo pipefail
# shellcheck source=../support/lib.sh
source "$(dirname "$0")/../support/lib.sh"
source=$(readlink -f "$1")
xscreensaver_test=$2
list_test=$3
started=$(date +%s)

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to install the package"
    exit 77
fi
known=$(dpkg-query -W -f='${db:Status-Status}' whirlpane 2>/dev/null || true)
if [ -n "$known" ] && [ "$known" != not-installed ]; then
    echo "SKIP: a whirlpane package is on this machine already ($known): not touching it"
    exit 77
fi

make_work /tmp/whirlpane-package-XXXXXX
chmod 755 "$work" # apt's download user reads the .deb from here
installed=""
cleanup() {
    if [ -n "$installed" ]; then
        apt_get purge -y -qq whirlpane >/dev/null 2>&1 || true
    fi
}
on_exit cleanup
# apt-get, waiting a while for dpkg's lock should someone else hold it.
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 "$@"
}
packages() {
    dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' | sort
}

# The package, from a copy of the tree; lintian's verdict is part of `make deb`.
make -C "$source" deb DEB_AREA="$work/deb" >"$work/build.log" 2>&1 \
    || { tail -n 40 "$work/build.log"; fail "make deb failed"; }
echo "--- lintian:"
sed -n '/^lintian /,$p' "$work/build.log" | grep -v '^make' || true
! ls "$work/deb"/source* "$(dirname "$source")"/whirlpane_* >/dev/null 2>&1 \
    || fail "make deb left files outside its folder"
cd "$work/deb"
deb=$(echo whirlpane_*.deb)
[ -f "$deb" ] || fail "no .deb was built: $(ls)"

# Only the package itself may come onto the machine: whatever else apt would bring could
# not be taken away again as exactly.
extra=$(apt_get install -s "./$deb" 2>/dev/null | awk '$1 == "Inst" && $2 != "whirlpane" { print $2 }')
if [ -n "$extra" ]; then
    echo "SKIP: installing the package would also install:" $extra
    exit 77
fi
before=$(packages)
# Which of the package's paths exist before it is installed (its folders such as /usr).
mapfile -t contents < <(dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); sub(/\/$/, "", $6); print $6 }' \
    | grep -v '^$')
existed=()
for path in "${contents[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        existed+=("$path")
        if [ ! -d "$path" ] || [ -L "$path" ]; then
            echo "SKIP: $path is on this machine already (another install?): not touching it"
            exit 77
        fi
    fi
done

installed=yes
apt_get install -y -qq "./$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt-get install failed"; }
mapfile -t listed < <(dpkg -L whirlpane)

libdir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/whirlpane
for file in /usr/bin/whirlpane "$libdir/Whirlpane" "$libdir/libwhirlpane-platform.so.1" \
    /usr/libexec/xscreensaver/whirlpane /usr/share/xscreensaver/config/whirlpane.xml \
    /usr/share/applications/screensavers/whirlpane.desktop /usr/share/applications/whirlpane.desktop \
    /usr/share/metainfo/org.example.whirlpane.metainfo.xml \
    /usr/share/man/man6/whirlpane.6.gz /usr/share/icons/hicolor/32x32/apps/whirlpane.png \
    /usr/share/icons/hicolor/16x16/apps/whirlpane.png /usr/share/doc/whirlpane/copyright; do
    printf '%s\n' "${listed[@]}" | grep -qxF "$file" || fail "dpkg -L does not list $file"
done
[ "$(stat -c %a "$libdir/Whirlpane")" = 755 ] || fail "the installed add-on is not mode 755"

# A user with nothing of the saver in the home: the command finds the system's add-on.
home=$work/home
mkdir -p "$home"
in_fresh_home() {
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
in_fresh_home /usr/bin/whirlpane record "$work/out.gif" --seconds 2 >"$work/record.log" 2>&1 \
    || { cat "$work/record.log"; fail "the installed whirlpane record failed"; }
frames=$(identify "$work/out.gif" | wc -l)
lit=$(convert "$work/out.gif[-1]" -format '%[fx:maxima]' info:)
[ "$frames" -ge 10 ] && [ "$lit" != 0 ] \
    || fail "the recording has $frames frames and its last one is lit to $lit"
# The user's screen-saver folder comes before the system's.
folder="$home/.local/share/whirlpane/boot/home/config/add-ons/Screen Savers"
mkdir -p "$folder"
echo "not an add-on" >"$folder/Whirlpane"
said=$(in_fresh_home /usr/bin/whirlpane record "$work/other.gif" --seconds 1 2>&1) \
    && fail "a text file in the screen-saver folder was taken for an add-on"
grep -qF "\"$folder/Whirlpane\" is not an add-on" <<<"$said" \
    || fail "the screen-saver folder was not looked in first: $said"
rm -rf "$home/.local"

# The installed hack, under the real XScreenSaver.
"$xscreensaver_test" /usr/libexec/xscreensaver/whirlpane || fail "the installed hack under XScreenSaver"
# Added to a user's list by the installed command, it is in XScreenSaver's settings list.
"$list_test" /usr/bin/whirlpane || fail "the installed command and XScreenSaver's settings list"

# The installed add-on run as a program, with no display: it asks on the terminal, and the
# answer "Oh" leaves it where it is.
said=$(printf 'Oh\n' | in_fresh_home script -qec "$libdir/Whirlpane" /dev/null 2>&1) \
    || fail "the installed add-on run as a program failed: $said"
grep -qF "usually live in" <<<"$said" && grep -qF "Answer with a button's number or name:" <<<"$said" \
    || fail "the installed add-on did not ask where it belongs: $said"
[ -x "$libdir/Whirlpane" ] || fail "the add-on left its place"

# Purged, nothing of it is left, and the machine's packages are as they were.
apt_get purge -y -qq whirlpane >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt-get purge failed"; }
installed=""
for path in "${listed[@]}"; do
    [ "$path" = /. ] && continue
    if printf '%s\n' "${existed[@]}" | grep -qxF "$path"; then
        [ -e "$path" ] || fail "$path was there before and is gone"
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "left after the purge: $path"
    fi
done
after=$(packages)
[ "$after" = "$before" ] || fail "the packages on the machine changed:
$(diff <(echo "$before") <(echo "$after"))"
echo "package: ok (${#listed[@]} paths installed and purged, $frames frames recorded," \
    "$(($(date +%s) - started)) s)"
