#!/usr/bin/env bash
# The saver full screen on two monitors of different sizes side by side, the second lower
# down: each shows the whole picture scaled to fit, 4:3 kept, with black bars (above and
# below on the 1280 x 1024 one, left and right on the 1024 x 576 one); the colours move on
# both; one window named for the application covers them; a click on the second ends it.
# With --window-manager the same under openbox.
#   several_monitors.sh WHIRLPANE [--window-manager]
set -euo pipefail
whirlpane=$1
window_manager=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/two_monitors.sh"

work=$(mktemp -d)
pid=
wm=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    stop_two_monitors; rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

start_two_monitors "$work" 1280x1024 1024x576 1280x224
if [ "$window_manager" = --window-manager ]; then
    openbox >"$work/wm.txt" 2>&1 &
    wm=$!
    for _ in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "FAIL: openbox did not start"; exit 1; }
fi
# The pointer waits on the second monitor, where the click will come.
xdotool mousemove 1800 500

fail() {
    echo "FAIL: $*"
    cat "$work/out.txt"
    xwininfo -root -tree || true
    exit 1
}

# Each monitor's place in the root window, and the picture's 4:3 place on it.
first_lit=1280x960+0+32
first_bars="1280x32+0+0 1280x32+0+992"
second_lit=768x576+1408+224
second_bars="128x576+1280+224 128x576+2176+224"

lit_share() { # IMAGE GEOMETRY: the share of the area's pixels that are not black
    convert "$1" -crop "$2" +repage -fill white +opaque black -format '%[fx:mean]' info:
}

"$whirlpane" run --seconds 20 --drawing-speed 11 --drawing-gap 10 --cycle-speed 10 \
    >"$work/out.txt" 2>&1 &
pid=$!

for _ in $(seq 1 30); do
    sleep 0.1
    import -window root "$work/first.png" 2>/dev/null || continue
    one=$(lit_share "$work/first.png" "$first_lit")
    two=$(lit_share "$work/first.png" "$second_lit")
    awk -v a="$one" -v b="$two" 'BEGIN { exit !(a > 0.5 && b > 0.5) }' && break
done
sleep 1
import -window root "$work/first.png"
sleep 0.5
import -window root "$work/second.png"
xwininfo -root -tree >"$work/tree.txt"

for area in "$first_lit" "$second_lit"; do
    share=$(lit_share "$work/first.png" "$area")
    awk -v s="$share" 'BEGIN { exit !(s > 0.5) }' || fail "only $share of $area shows the picture"
done
for bar in $first_bars $second_bars; do
    max=$(convert "$work/first.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
    [ "$max" = 0 ] || fail "the bar $bar is not black ($max)"
done
# The same picture on both, not a part of one wide one: brought to one small size, the two
# differ only by their scaling.
convert "$work/first.png" -crop "$first_lit" +repage -scale 160x120! "$work/one.png"
convert "$work/first.png" -crop "$second_lit" +repage -scale 160x120! "$work/two.png"
difference=$(compare -metric RMSE "$work/one.png" "$work/two.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
awk -v d="$difference" 'BEGIN { exit !(d < 0.08) }' \
    || fail "the monitors show different pictures (RMSE $difference)"
for area in "$first_lit" "$second_lit"; do
    changed=$(compare -metric AE -extract "$area" "$work/first.png" "$work/second.png" null: 2>&1 || true)
    awk -v n="${changed%% *}" 'BEGIN { exit !(n > 50000) }' \
        || fail "only $changed pixels of $area changed"
done

kill -0 "$pid" 2>/dev/null || fail "whirlpane ended before the click"
xdotool click 1
status=0
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    wait "$pid" || true
    fail "a click on the second monitor did not end the saver"
fi
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "whirlpane ended with $status after the click, not 0"

# One window, named for the application, over both monitors; no other of the saver's own.
named=$(grep -c '"Whirlpane"' "$work/tree.txt" || true)
[ "$named" -eq 1 ] || fail "$named windows named Whirlpane: $(cat "$work/tree.txt")"
grep '"Whirlpane"' "$work/tree.txt" | grep -q '("whirlpane" "whirlpane")  2304x1024+0+0' \
    || fail "the window is not the application's over both monitors: $(grep Whirlpane "$work/tree.txt")"
if grep -E '"saver screen"|640x480' "$work/tree.txt"; then
    fail "a second window of the saver's"
fi
echo "several monitors${wm:+ under openbox}: ok (RMSE $difference between the two pictures)"
