#!/usr/bin/env bash
# The saver full screen on two mirrored monitors of different sizes, the smaller one SDL's
# first: the window covers the larger, which shows the picture fitted with its bars.
#   mirrored_monitors.sh WHIRLPANE
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
. "$support/two_monitors.sh"

make_home
stop_at_exit pid

start_two_monitors "$work" 1280x1024 800x600 0x0
xrandr --output DUMMY1 --primary

fail_report() { cat "$work/out.txt"; }

"$whirlpane" run --seconds 20 --drawing-speed 11 >"$work/out.txt" 2>&1 &
pid=$!
for _ in $(seq 1 30); do
    sleep 0.1
    import -window root "$work/shot.png" 2>/dev/null || continue
    lit=$(convert "$work/shot.png" -crop 1280x960+0+32 +repage -fill white +opaque black \
        -format '%[fx:mean]' info:)
    awk -v l="$lit" 'BEGIN { exit !(l > 0.5) }' && break
done
window=$(xwininfo -root -tree | grep '"Whirlpane"' || true)
kill -TERM "$pid"
wait "$pid" || true
pid=

echo "$window" | grep -q '1280x1024+0+0' || fail "the window is not over the larger monitor: $window"
awk -v l="$lit" 'BEGIN { exit !(l > 0.5) }' || fail "only $lit of the larger monitor's 4:3 area is lit"
for bar in 1280x32+0+0 1280x32+0+992; do
    max=$(convert "$work/shot.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
    [ "$max" = 0 ] || fail "the bar $bar is not black ($max)"
done
echo "mirrored monitors: ok ($lit of the area lit)"
