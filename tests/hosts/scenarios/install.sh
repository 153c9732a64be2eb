#!/usr/bin/env bash
# `make install` into a temporary DESTDIR holds the command, the platform library, the
# add-on (executable, as it also runs as a program), XScreenSaver's hack and settings, the
# screen-saver theme, the man page, the desktop entry and its icons, and nothing in any home;
# `make uninstall` removes exactly that, and the folders the install made, but not a folder
# that was there before, empty or not.
#   install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
source=$1
build=$2
make_work
root=$work

# Someone else's desktop entry, and an empty folder that was there before.
mkdir -p "$root/usr/share/applications" "$root/usr/local/share/man"
touch "$root/usr/share/applications/other.desktop"
before=$(cd "$root" && find . | sort)

# Installed twice over, as a reinstall does, by the install target as `make install` runs it:
# it relinks the programs for their install RUNPATH first.
for _ in 1 2; do
    HOME=/home/installer XDG_DATA_HOME= DESTDIR=$root cmake --build "$build" --target install \
        >"$root.log" 2>&1 || { cat "$root.log"; fail "installing failed"; }
done
rm -f "$root.log"

expected=(
    usr/local/bin/whirlpane
    usr/local/lib/whirlpane/libwhirlpane-platform.so.1
    usr/local/lib/whirlpane/whirlpane-window-loader.so
    usr/local/lib/whirlpane/Whirlpane
    usr/libexec/xscreensaver/whirlpane
    usr/share/xscreensaver/config/whirlpane.xml
    usr/local/share/man/man6/whirlpane.6
    usr/local/share/applications/whirlpane.desktop
    usr/local/share/metainfo/org.example.whirlpane.metainfo.xml
    usr/local/share/icons/hicolor/32x32/apps/whirlpane.png
    usr/local/share/icons/hicolor/16x16/apps/whirlpane.png
    usr/local/share/applications/screensavers/whirlpane.desktop
)
for file in "${expected[@]}"; do
    [ -e "$root/$file" ] || [ -L "$root/$file" ] || fail "missing: $file"
done
[ "$(readlink "$root/usr/libexec/xscreensaver/whirlpane")" = /usr/local/bin/whirlpane ] \
    || fail "the hack does not lead to the command"
[ "$(stat -c %a "$root/usr/local/bin/whirlpane")" = 755 ] || fail "the command is not mode 755"
[ "$(stat -c %a "$root/usr/local/lib/whirlpane/Whirlpane")" = 755 ] || fail "the add-on is not mode 755"
[ ! -e "$root/home" ] && [ ! -e "$root/root" ] || fail "the install wrote into a home: $(find "$root/home" "$root/root" 2>/dev/null)"
readelf -d "$root/usr/local/bin/whirlpane" | grep -q 'R.*PATH.*\[/usr/local/lib/whirlpane\]' \
    || fail "the installed command does not look for its library in /usr/local/lib/whirlpane"
"$(dirname "$0")/runpath.sh" "$root" || fail "an installed file looks for libraries in a relative place"
xmllint --noout "$root/usr/share/xscreensaver/config/whirlpane.xml" || fail "xmllint refuses whirlpane.xml"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "SEE ALSO"; do
    grep -q "^\.SH \"\?$section\"\?$" "$root/usr/local/share/man/man6/whirlpane.6" \
        || fail "the man page has no $section section"
done
grep -q '^Exec=whirlpane' "$root/usr/local/share/applications/whirlpane.desktop" \
    || fail "the desktop entry runs no whirlpane"
grep -q '^Exec=whirlpane --root$' "$root/usr/local/share/applications/screensavers/whirlpane.desktop" \
    || fail "the screen-saver theme does not run the hack"
grep -q '^\.TH WHIRLPANE 6 ".*" "Whirlpane [0-9][0-9.]*"' "$root/usr/local/share/man/man6/whirlpane.6" \
    || fail "the man page names no version"
grep -q '^\.I /usr/local/lib/whirlpane/Whirlpane$' "$root/usr/local/share/man/man6/whirlpane.6" \
    || fail "the man page does not name the installed add-on"

make -s -C "$source" uninstall INSTALLED_FROM="$build" DESTDIR="$root" >/dev/null \
    || fail "make uninstall failed"
after=$(cd "$root" && find . | sort)
[ "$after" = "$before" ] || fail "after uninstall, not as before:
$(diff <(echo "$before") <(echo "$after"))"
echo "install: ok (${#expected[@]} files and links, all removed again with their folders)"
