#!/usr/bin/env bash
# Whirlpane as a theme of the real MATE screen saver, on an Xvfb screen of its own and in a
# D-Bus session of its own, run as an ordinary user made for the test. mate-screensaver runs
# a theme's command only from its own folders of hacks, /usr/libexec/xscreensaver among
# them, where the package puts the hack "whirlpane": here a hack of a name of its own stands
# in for it (removed afterwards), and the theme file the package installs into
# /usr/share/applications/screensavers/ names that one, in the user's own
# ~/.local/share/applications/screensavers/ (the same menu reads both). Chosen as the only
# theme and activated, the saver fills the screen and its colours move; deactivated, the
# hack is gone within 5 s.
#   mate_screensaver.sh WHIRLPANE THEME_FILE
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$(realpath -s "$1")
theme=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to make an ordinary user for mate-screensaver"
    exit 0
fi
command -v mate-screensaver >/dev/null || { echo "FAIL: mate-screensaver is not installed"; exit 1; }
hacks=/usr/libexec/xscreensaver
hack=whirlpane-test-$$
[ -d "$hacks" ] || { echo "FAIL: there is no $hacks (XScreenSaver's hacks)"; exit 1; }
make_work /tmp/whirlpane-mate-XXXXXX
open_work_to_users
on_exit 'rm -f "$hacks/$hack"'
make_user wp-mate "$work"
user=$made_user
make_reachable "$work/bin" "$whirlpane" "$support/with_xvfb.sh"
whirlpane=${reachable[0]} with_xvfb=${reachable[1]}
cp "$here/hack_screen.sh" "$work/"
# The hack draws each picture at once and cycles its colours fast.
cat >"$hacks/$hack" <<HACK
#!/bin/sh
exec "$whirlpane" "\$@" --drawing-speed 11 --drawing-gap 10 --cycle-speed 10
HACK
chmod 755 "$hacks/$hack"
mkdir -p "$work/.local/share/applications/screensavers"
sed -e "s/^Exec=whirlpane /Exec=$hack /" -e "s/^TryExec=whirlpane\$/TryExec=$hack/" "$theme" \
    >"$work/.local/share/applications/screensavers/whirlpane.desktop"
[ "$(grep -c "^\(Try\)\?Exec=$hack\( --root\)\?\$" "$work/.local/share/applications/screensavers/whirlpane.desktop")" = 2 ] \
    || { echo "FAIL: the theme runs no \"whirlpane --root\": $(grep Exec= "$theme")"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs as the user, inside the X server and the D-Bus session.
cd "$HOME"
. ./hack_screen.sh
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-whirlpane']"
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false
mate-screensaver --no-daemon --debug >"$HOME/mate-screensaver.log" 2>&1 &
saver=$!
# On a loaded machine (two cores, a sanitizer build) it takes seconds to answer.
for _ in $(seq 1 200); do
    mate-screensaver-command --query >/dev/null 2>&1 && break
    sleep 0.1
done
for _ in $(seq 1 20); do
    mate-screensaver-command --activate >/dev/null 2>&1 && break
    sleep 0.5
done
wait_for_hack 20 || { echo "the hack never started" >"$HOME/result"; kill "$saver"; exit 0; }
shoot_saver "$HOME"
mate-screensaver-command --deactivate >/dev/null
time_until_gone >"$HOME/gone"
mate-screensaver-command --exit >/dev/null 2>&1 || kill "$saver"
wait "$saver" || true
echo done >"$HOME/result"
INSIDE
chmod 755 "$work" "$work/inside.sh"
chown -R "$user" "$work"

as_user "$user" env -i HOME="$work" USER="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 "$with_xvfb" -s "-screen 0 1280x1024x24" dbus-run-session -- "$work/inside.sh" \
    2>"$work/session.log"

. "$work/hack_screen.sh"
fail_report() {
    echo "--- mate-screensaver's log, the lines about the theme:"
    grep -iE 'whirlpane|theme|job|child' "$work/mate-screensaver.log" 2>/dev/null | tail -n 20 || true
}
[ "$(cat "$work/result" 2>/dev/null)" = done ] || fail "$(cat "$work/result" 2>/dev/null || echo 'no result')"
shots=$(check_saver_shots "$work") || fail "$shots"
gone=$(cat "$work/gone")
[ "$gone" != never ] && [ "$gone" -le 5000 ] || fail "the hack was not gone within 5 s ($gone ms)"
# The hack's own words reach the log through its standard error: it said nothing.
if grep -q 'whirlpane:' "$work/mate-screensaver.log"; then
    fail "the hack said: $(grep 'whirlpane:' "$work/mate-screensaver.log" | head -n 3)"
fi
echo "mate-screensaver: ok ($shots, gone in $gone ms)"
