#!/usr/bin/env bash
# Whirlpane as a hack of the real XScreenSaver, on an Xvfb screen of its own, run as an
# ordinary user (XScreenSaver refuses root): activated, it fills the screen and its colours
# move; deactivated, it is gone at once (within 5 s on a loaded machine), and XScreenSaver saw
# it end on SIGTERM. At depth 8 (PseudoColor) the hack sets a colormap of its own on
# XScreenSaver's window, and the screenshots are taken through the installed colormap.
#   xscreensaver.sh WHIRLPANE [DEPTH] (the command, or the hack that links to it; 24 bits
#   unless given)
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
# Absolute, but a link kept as it is: the installed hack is a link to the command.
whirlpane=$(realpath -s "$1")
depth=${2:-24}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to make an ordinary user for XScreenSaver"
    exit 0
fi

make_work /tmp/whirlpane-xscreensaver-XXXXXX
open_work_to_users
make_user wp-hack "$work"
user=$made_user
# Where the user reaches it: an installed hack stays as it is.
make_reachable "$work/bin" "$whirlpane" "$support/with_xvfb.sh"
whirlpane=${reachable[0]} with_xvfb=${reachable[1]}
echo "$depth" >"$work/depth"
cat >"$work/.xscreensaver" <<CONFIG
mode: one
selected: 0
fade: False
unfade: False
splash: False
lock: False
timeout: 0:30:00
cycle: 0:00:00
dpmsEnabled: False
programs: $whirlpane --root --drawing-speed 11 --drawing-gap 10 --cycle-speed 10 \\n
CONFIG

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs as the user, inside the X server.
cd "$HOME"
if [ "$(cat "$HOME/depth")" = 8 ]; then
    shot() { xwd -root -silent -icmap | convert xwd:- "$1"; }
else
    shot() { import -window root "$1"; }
fi
# A hack that has ended but is not yet reaped by XScreenSaver is no longer running.
# Only this user's: other tests may run whirlpane beside this one.
running() {
    local pid
    for pid in $(pgrep -u "$USER" -x whirlpane); do
        case "$(ps -o stat= -p "$pid" 2>/dev/null)" in
        Z* | "") ;;
        *) return 0 ;;
        esac
    done
    return 1
}
xscreensaver -no-splash -verbose >"$HOME/xscreensaver.log" 2>&1 &
# On a loaded machine (two cores, a sanitizer build) XScreenSaver takes seconds to answer.
for _ in $(seq 1 200); do
    xscreensaver-command -version >/dev/null 2>&1 && break
    sleep 0.1
done
for _ in $(seq 1 20); do
    xscreensaver-command -activate >/dev/null 2>&1 && break
    sleep 0.5
done
for _ in $(seq 1 200); do
    running && break
    sleep 0.1
done
running || { echo "the hack never started" >"$HOME/result"; exit 0; }
# The first picture is drawn at once and held; wait for its colours to come up.
for _ in $(seq 1 100); do
    sleep 0.1
    shot "$HOME/first.png" 2>/dev/null || continue
    lit=$(convert "$HOME/first.png" -crop 1280x960+0+32 +repage -format '%[fx:maxima>0.05]' info:)
    [ "$lit" = 1 ] && break
done
sleep 1
shot "$HOME/first.png"
sleep 0.5
shot "$HOME/second.png"
# At 8 bits the bars hold the palette's darkest cell and show in colour for the moment between
# a palette step that makes another cell the darkest and their refill: more looks at them.
for n in 1 2 3 4 5; do
    sleep 0.1
    shot "$HOME/bars-$n.png"
done
# Selecting the hack again makes XScreenSaver stop the running one (SIGTERM) and reap it.
first=$(pgrep -o -u "$USER" -x whirlpane)
xscreensaver-command -select 1 >/dev/null
for _ in $(seq 1 50); do
    now=$(pgrep -n -u "$USER" -x whirlpane || true)
    [ -n "$now" ] && [ "$now" != "$first" ] && running && break
    sleep 0.1
done
sleep 1
start=$(date +%s%N)
xscreensaver-command -deactivate >/dev/null
gone=""
for _ in $(seq 1 100); do
    if ! running; then
        gone=$(( ($(date +%s%N) - start) / 1000000 ))
        break
    fi
    sleep 0.05
done
echo "${gone:-never}" >"$HOME/gone"
xscreensaver-command -exit >/dev/null 2>&1 || true
sleep 0.5
echo done >"$HOME/result"
INSIDE
chmod 755 "$work/inside.sh"
chown -R "$user" "$work"

# shellcheck source=xscreensaver_gl_probe.sh
. "$(dirname "$0")/xscreensaver_gl_probe.sh"
answer_gl_probe "$depth" "$work"
"${gl_probe_namespace[@]}" runuser -u "$user" -- env -i HOME="$work" USER="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 "$with_xvfb" -s "-screen 0 1280x1024x$depth" "$work/inside.sh"

fail_report() {
    echo "--- XScreenSaver's log:"
    cat "$work/xscreensaver.log" 2>/dev/null || true
}
[ "$(cat "$work/result" 2>/dev/null)" = done ] || fail "$(cat "$work/result" 2>/dev/null || echo 'no result')"
for bar in 1280x32+0+0 1280x32+0+992; do
    black=0
    for shot in "$work/first.png" "$work"/bars-*.png; do
        max=$(convert "$shot" -crop "$bar" +repage -format '%[fx:maxima]' info:)
        [ "$max" = 0 ] && { black=1; break; }
    done
    [ "$black" = 1 ] || fail "the bar $bar is not black"
done
lit=$(convert "$work/first.png" -crop 1280x960+0+32 +repage -fill white +opaque black \
    -format '%[fx:mean]' info:)
awk -v lit="$lit" 'BEGIN { exit !(lit > 0.5) }' || fail "only $lit of the screen shows the saver"
changed=$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)
awk -v n="${changed%% *}" 'BEGIN { exit !(n > 100000) }' || fail "only $changed pixels changed"
gone=$(cat "$work/gone")
[ "$gone" != never ] && [ "$gone" -le 5000 ] || fail "the hack was not gone within 5 s ($gone ms)"
grep -Eq 'child pid [0-9]+ \(.*whirlpane\) exited normally with SIGTERM' "$work/xscreensaver.log" \
    || fail "XScreenSaver's log does not show the hack ending normally on SIGTERM"
if grep -Eiq 'whirlpane.*(crashed|core dumped|exited with status [1-9]|unexpectedly)' "$work/xscreensaver.log"; then
    fail "XScreenSaver saw the hack fail"
fi
echo "xscreensaver: ok ($lit of the screen lit, $changed pixels changed, gone in $gone ms)"
