#!/usr/bin/env bash
# Monitors that come and go while the saver runs full screen, on Xorg's dummy driver: a third
# monitor switched on with xrandr shows the whole picture with its bars at once, and the
# window spans it; the second switched off shows nothing where it was, while the others go
# on; a click on the new one ends the saver.
#   hot_plug.sh WHIRLPANE
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
. "$support/two_monitors.sh"

make_home
stop_at_exit pid
fail_report() {
    cat "$work/out.txt"
    xrandr --listmonitors || true
}

start_two_monitors "$work" 1280x1024 1024x576 1280x224
xdotool mousemove 3000 400

# until_shown WHAT LIT... [-- DARK...]: until each LIT area shows the picture and each DARK
# one is black, for at most three seconds.
until_shown() {
    local what=$1 area ok dark=
    shift
    for _ in $(seq 1 30); do
        import -window root "$work/shot.png"
        ok=1
        dark=
        for area in "$@"; do
            if [ "$area" = -- ]; then dark=1; continue; fi
            if [ -n "$dark" ]; then
                [ "$(convert "$work/shot.png" -crop "$area" +repage -format '%[fx:maxima]' info:)" = 0 ] || ok=
            else
                above "$(lit_share "$work/shot.png" "$area")" 0.5 || ok=
            fi
        done
        [ -n "$ok" ] && return 0
        sleep 0.1
    done
    fail "$what"
}
span() { xwininfo -root -tree | grep '"Whirlpane"' | awk '{ print $(NF-1) }'; }

first=1280x960+0+32
second=768x576+1408+224
third=960x720+2464+0
third_bars="160x720+2304+0 160x720+3424+0"

"$whirlpane" run --seconds 20 --drawing-speed 11 --drawing-gap 10 >"$work/out.txt" 2>&1 &
pid=$!
until_shown "the first two monitors never showed the picture" "$first" "$second"

xrandr --addmode DUMMY2 1280x720
xrandr --output DUMMY2 --mode 1280x720 --pos 2304x0
until_shown "the monitor switched on shows no picture" "$first" "$second" "$third" -- $third_bars
[ "$(span)" = 3584x1024+0+0 ] || fail "the window spans $(span) with three monitors"

xrandr --output DUMMY1 --off
until_shown "a picture is still drawn where the monitor switched off was" "$first" "$third" \
    -- 1024x576+1280+224 $third_bars

kill -0 "$pid" 2>/dev/null || fail "the saver ended"
xdotool click 1
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "a click on the new monitor did not end the saver"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "whirlpane ended with $status after the click, not 0"
echo "hot plug: a monitor switched on is covered, one switched off is dropped"
