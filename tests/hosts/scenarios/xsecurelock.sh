#!/usr/bin/env bash
# Whirlpane as the saver of the real xsecurelock, on an Xvfb screen of its own, run as an
# ordinary user made for the test: xsecurelock runs XSECURELOCK_SAVER (here a script that
# adds options) with -root and names the window in XSCREENSAVER_WINDOW, in decimal. Locked,
# the saver fills the screen and its colours move; a key press starts the authentication,
# here a module that lets the user in at once (the password dialog needs PAM and a
# password), and on unlocking xsecurelock stops the hack, which is gone within 5 s.
#   xsecurelock.sh WHIRLPANE
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$(realpath -s "$1")
here=$(dirname "$(realpath "$0")")

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to make an ordinary user for xsecurelock"
    exit 0
fi
command -v xsecurelock >/dev/null || { echo "FAIL: xsecurelock is not installed"; exit 1; }
make_work /tmp/whirlpane-xsecurelock-XXXXXX
open_work_to_users
make_user wp-xsl "$work"
user=$made_user
make_reachable "$work/bin" "$whirlpane" "$support/with_xvfb.sh"
whirlpane=${reachable[0]} with_xvfb=${reachable[1]}
cp "$here/hack_screen.sh" "$work/"

# The authentication module: its name must begin with auth_; status 0 lets the user in.
printf '#!/bin/sh\nexit 0\n' >"$work/auth_unlock"
# xsecurelock gives its saver no options but -root: a script adds ours, as a user would,
# here so that each picture is drawn at once and its colours cycle fast.
cat >"$work/saver_whirlpane" <<SAVER
#!/bin/sh
exec "$whirlpane" "\$@" --drawing-speed 11 --drawing-gap 10 --cycle-speed 10
SAVER
cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs as the user, inside the X server.
cd "$HOME"
. ./hack_screen.sh
XSECURELOCK_SAVER=$HOME/saver_whirlpane XSECURELOCK_AUTH=$HOME/auth_unlock xsecurelock \
    >"$HOME/xsecurelock.log" 2>&1 &
locker=$!
wait_for_hack 20 || { echo "the hack never started" >"$HOME/result"; exit 0; }
shoot_saver "$HOME"
xdotool key space
time_until_gone >"$HOME/gone"
for _ in $(seq 1 50); do
    kill -0 "$locker" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$locker" 2>/dev/null; then
    echo "xsecurelock did not unlock" >"$HOME/result"
    kill "$locker"
    exit 0
fi
wait "$locker" && echo done >"$HOME/result" || echo "xsecurelock failed: status $?" >"$HOME/result"
INSIDE
chmod 755 "$work" "$work/inside.sh" "$work/auth_unlock" "$work/saver_whirlpane"
chown -R "$user" "$work"

as_user "$user" env -i HOME="$work" USER="$user" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    "$with_xvfb" -s "-screen 0 1280x1024x24" "$work/inside.sh"

. "$work/hack_screen.sh"
fail_report() {
    echo "--- xsecurelock's log:"
    tail -n 20 "$work/xsecurelock.log" 2>/dev/null || true
}
[ "$(cat "$work/result" 2>/dev/null)" = done ] || fail "$(cat "$work/result" 2>/dev/null || echo 'no result')"
shots=$(check_saver_shots "$work") || fail "$shots"
gone=$(cat "$work/gone")
[ "$gone" != never ] && [ "$gone" -le 5000 ] || fail "the hack was not gone within 5 s ($gone ms)"
if grep -Eiq 'whirlpane|failed with status|saver.*(status|signal)' "$work/xsecurelock.log"; then
    fail "xsecurelock saw the hack fail or say something"
fi
echo "xsecurelock: ok ($shots, gone in $gone ms)"
