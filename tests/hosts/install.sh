#!/usr/bin/env bash
# `make install` into a temporary DESTDIR holds the command, the platform library, the
# add-on (also in the installing user's screen-saver folder), XScreenSaver's hack and
# settings, the man page, the desktop entry and its icons; `make uninstall` removes exactly
# that.
#   install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The install target, as `make install` runs it: it relinks the programs for their install
# RUNPATH first.
HOME=/home/installer XDG_DATA_HOME= DESTDIR=$root cmake --build "$build" --target install \
    >"$root.log" 2>&1 || { cat "$root.log"; fail "installing failed"; }
rm -f "$root.log"

expected=(
    usr/local/bin/whirlpane
    usr/local/lib/whirlpane/libwhirlpane-platform.so
    usr/local/lib/whirlpane/Whirlpane
    usr/libexec/xscreensaver/whirlpane
    usr/share/xscreensaver/config/whirlpane.xml
    usr/local/share/man/man6/whirlpane.6
    usr/local/share/applications/whirlpane.desktop
    usr/local/share/icons/hicolor/32x32/apps/whirlpane.png
    usr/local/share/icons/hicolor/16x16/apps/whirlpane.png
    "home/installer/.local/share/whirlpane/boot/home/config/add-ons/Screen Savers/Whirlpane"
)
for file in "${expected[@]}"; do
    [ -e "$root/$file" ] || [ -L "$root/$file" ] || fail "missing: $file"
done
[ "$(readlink "$root/usr/libexec/xscreensaver/whirlpane")" = /usr/local/bin/whirlpane ] \
    || fail "the hack does not lead to the command"
[ -x "$root/usr/local/bin/whirlpane" ] || fail "the command is not executable"
readelf -d "$root/usr/local/bin/whirlpane" | grep -q 'R.*PATH.*\[/usr/local/lib/whirlpane\]' \
    || fail "the installed command does not look for its library in /usr/local/lib/whirlpane"
"$(dirname "$0")/runpath.sh" "$root" || fail "an installed file looks for libraries in a relative place"
cmp -s "$root/usr/local/lib/whirlpane/Whirlpane" \
    "$root/home/installer/.local/share/whirlpane/boot/home/config/add-ons/Screen Savers/Whirlpane" \
    || fail "the screen-saver folder holds another add-on than the library folder"
xmllint --noout "$root/usr/share/xscreensaver/config/whirlpane.xml" || fail "xmllint refuses whirlpane.xml"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "SEE ALSO"; do
    grep -q "^\.SH \"\?$section\"\?$" "$root/usr/local/share/man/man6/whirlpane.6" \
        || fail "the man page has no $section section"
done
grep -q '^Exec=whirlpane' "$root/usr/local/share/applications/whirlpane.desktop" \
    || fail "the desktop entry runs no whirlpane"

make -s -C "$source" uninstall INSTALLED_FROM="$build" DESTDIR="$root" >/dev/null \
    || fail "make uninstall failed"
left=$(find "$root" -type f -o -type l)
[ -z "$left" ] || fail "left after uninstall: $left"
echo "install: ok (${#expected[@]} files and links, all removed again)"
