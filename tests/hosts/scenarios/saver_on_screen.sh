#!/usr/bin/env bash
# The saver through the whirlpane command, full screen on a 1280 x 1024 X server of its own:
# the picture fills the 4:3 area with black bars above and below, and a moment later, while
# no picture is being drawn, the colours have moved on. Without a window manager the saver's
# window is the only one it maps, named for the application. With WINDOW_MANAGER set
# (openbox) the same under that window manager, and a key ends it.
#   [WINDOW_MANAGER=openbox] saver_on_screen.sh WHIRLPANE [--blanket]
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
shift
under_xvfb "-screen 0 1280x1024x24" "$whirlpane" "$@"

make_home
manager=${WINDOW_MANAGER:-}
if [ -n "$manager" ]; then
    "$manager" >"$work/manager.txt" 2>&1 &
    manager_pid=$!
    on_exit 'kill "$manager_pid" 2>/dev/null'
    # Ready once it has claimed the screen for itself.
    for _ in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi

# Pictures are drawn at once and then held for ten seconds; the palette cycles fast.
"$whirlpane" run --seconds 20 --drawing-speed 11 --drawing-gap 10 --cycle-speed 10 "$@" \
    >"$work/out.txt" 2>&1 &
pid=$!

# Wait for the first picture to be on screen.
for _ in $(seq 1 100); do
    sleep 0.1
    import -window root "$work/first.png" 2>/dev/null || continue
    lit=$(convert "$work/first.png" -crop 1280x960+0+32 +repage -format '%[fx:maxima>0.05]' info:)
    [ "$lit" = 1 ] && break
done
sleep 1
import -window root "$work/first.png"
sleep 0.5
import -window root "$work/second.png"
if [ -n "$manager" ]; then
    # The window manager leaves the saver's window alone (override-redirect), so that it
    # cannot frame it, move it or stack its panels above it; it is the topmost window that
    # shows (openbox keeps a 1 x 1 window of its own above all).
    full=0
    top=
    for child in $(xwininfo -root -children | awk '/^ +0x/ && $0 !~ / 1x1\+/ { print $1 }'); do
        [[ $(xwininfo -id "$child") == *'Map State: IsViewable'* ]] && top=$child
    done
    for window in $(xdotool search --onlyvisible --classname whirlpane 2>/dev/null); do
        [[ $(xwininfo -id "$window" -all) == *'Override Redirect State: yes'* ]] \
            && [ "$((window))" = "$((top))" ] && full=1
    done
    xdotool key space
else
    xwininfo -root -tree >"$work/tree.txt"
    kill -TERM "$pid"
fi
status=0
wait "$pid" || status=$?

fail_report() { cat "$work/out.txt"; }
if [ -n "$manager" ]; then
    [ "$status" -eq 0 ] || fail "whirlpane ended with $status after a key under $manager, not 0"
    [ "$full" = 1 ] || fail "no window of the saver is above everything, unmanaged by $manager"
else
    # SIGTERM stops the saver and is raised again: the shell reports 128 + 15.
    [ "$status" -eq 143 ] || fail "whirlpane ended with $status after SIGTERM, not 143"
fi
for bar in 1280x32+0+0 1280x32+0+992; do
    max=$(convert "$work/first.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
    [ "$max" = 0 ] || fail "the bar $bar is not black ($max)"
done
lit=$(convert "$work/first.png" -crop 1280x960+0+32 +repage -fill white +opaque black \
    -format '%[fx:mean]' info:)
awk -v lit="$lit" 'BEGIN { exit !(lit > 0.5) }' || fail "only $lit of the 4:3 area shows the picture"
changed=$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)
awk -v n="${changed%% *}" 'BEGIN { exit !(n > 100000) }' || fail "only $changed pixels changed"
if [ -z "$manager" ]; then
    windows=$(grep -E '^ +0x[0-9a-f]+ "' "$work/tree.txt" || true)
    [ "$windows" != "" ] && [ "$(echo "$windows" | wc -l)" -eq 1 ] \
        && echo "$windows" | grep -q '"Whirlpane": ("whirlpane" "whirlpane")  1280x1024+0+0' \
        || fail "the saver's windows are not the one named for the application: $windows"
fi
echo "saver on screen${manager:+ under $manager}: ok ($lit of the area lit, $changed pixels changed)"
