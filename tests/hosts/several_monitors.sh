#!/usr/bin/env bash
# The saver full screen on two or three monitors of different sizes side by side, the second
# lower down, under a window manager or none: each shows the whole picture scaled to fit, 4:3
# kept, with black bars (above and below on the 1280 x 1024 one, left and right on the
# 1024 x 576 and 1280 x 720 ones), also where the window manager's bars and panels lie; the
# colours move on each; one window named for the application covers them. With two monitors
# a click on the second ends it, with three a key typed while the pointer is on the third.
#   several_monitors.sh WHIRLPANE [none|openbox|i3|xfwm4] [2|3]
# xfwm4 comes with xfce4-panel, i3 with its i3bar on each monitor.
set -euo pipefail
whirlpane=$1
window_manager=${2:-none}
count=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/two_monitors.sh"

work=$(mktemp -d)
pid=
helpers=()
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
    stop_two_monitors; rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

fail() {
    echo "FAIL: $*"
    cat "$work/out.txt" 2>/dev/null || true
    xwininfo -root -tree || true
    exit 1
}
# wait_for WHAT COMMAND...: until the command succeeds, for at most ten seconds.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 1 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "$what"
}
has_window() { xwininfo -root -tree | grep -q "$1"; }

# Each monitor's place in the root window, the picture's 4:3 place on it and its bars.
lit=(1280x960+0+32 768x576+1408+224)
bars=(1280x32+0+0 1280x32+0+992 128x576+1280+224 128x576+2176+224)
if [ "$count" = 3 ]; then
    start_two_monitors "$work" 1280x1024 1024x576 1280x224 1280x720 2304x0
    lit+=(960x720+2464+0)
    bars+=(160x720+2304+0 160x720+3424+0)
    span=3584x1024+0+0
    input_at="3000 400"
else
    start_two_monitors "$work" 1280x1024 1024x576 1280x224
    span=2304x1024+0+0
    input_at="1800 500"
fi

case $window_manager in
none) ;;
openbox)
    openbox >"$work/wm.txt" 2>&1 &
    helpers+=($!)
    wait_for "openbox did not start" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    ;;
i3)
    printf 'bar {\n    status_command true\n    position top\n}\n' >"$work/i3.conf"
    i3 -c "$work/i3.conf" >"$work/wm.txt" 2>&1 &
    helpers+=($!)
    wait_for "i3bar did not start" has_window '"i3bar for output DUMMY1"'
    ;;
xfwm4)
    # The panel finds its settings over D-Bus; a bus of the test's own.
    dbus-run-session -- sh -c 'xfwm4 --compositor=off & sleep 0.5; exec xfce4-panel' \
        >"$work/wm.txt" 2>&1 &
    helpers+=($!)
    wait_for "xfce4-panel did not start" has_window '"xfce4-panel".*1280x[0-9]*+0+0 *+0+0'
    ;;
*)
    fail "no such window manager: $window_manager"
    ;;
esac
# The pointer waits on the last monitor, where the input will come.
xdotool mousemove $input_at

lit_share() { # IMAGE GEOMETRY: the share of the area's pixels that are not black
    convert "$1" -crop "$2" +repage -fill white +opaque black -format '%[fx:mean]' info:
}
all_lit() {
    local area
    for area in "${lit[@]}"; do
        awk -v s="$(lit_share "$1" "$area")" 'BEGIN { exit !(s > 0.5) }' || return 1
    done
}

"$whirlpane" run --seconds 20 --drawing-speed 11 --drawing-gap 10 --cycle-speed 10 \
    >"$work/out.txt" 2>&1 &
pid=$!

for _ in $(seq 1 30); do
    sleep 0.1
    import -window root "$work/first.png" 2>/dev/null || continue
    all_lit "$work/first.png" && break
done
sleep 1
import -window root "$work/first.png"
sleep 0.5
import -window root "$work/second.png"
xwininfo -root -tree >"$work/tree.txt"

for area in "${lit[@]}"; do
    share=$(lit_share "$work/first.png" "$area")
    awk -v s="$share" 'BEGIN { exit !(s > 0.5) }' || fail "only $share of $area shows the picture"
done
for bar in "${bars[@]}"; do
    max=$(convert "$work/first.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
    [ "$max" = 0 ] || fail "the bar $bar is not black ($max)"
done
# The same picture on each, not a part of one wide one: brought to one small size, they
# differ only by their scaling. A screenshot can fall between the monitors' parts of one
# frame, where the colours have moved on; so a few are looked at before it counts as wrong.
# same_pictures SHOT: sets worst and wrong.
same_pictures() {
    local area difference
    convert "$1" -crop "${lit[0]}" +repage -scale 160x120! "$work/one.png"
    worst=0 wrong=
    for area in "${lit[@]:1}"; do
        convert "$1" -crop "$area" +repage -scale 160x120! "$work/other.png"
        difference=$(compare -metric RMSE "$work/one.png" "$work/other.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
        awk -v d="$difference" 'BEGIN { exit !(d < 0.08) }' \
            || wrong="$area shows another picture than the first monitor (RMSE $difference)"
        worst=$(awk -v a="$worst" -v b="$difference" 'BEGIN { print (b > a ? b : a) }')
    done
    [ -z "$wrong" ]
}
if ! same_pictures "$work/first.png"; then
    for _ in 1 2 3 4 5; do
        sleep 0.2
        import -window root "$work/again.png" && same_pictures "$work/again.png" && break
    done
    [ -z "$wrong" ] || fail "$wrong"
fi
for area in "${lit[@]}"; do
    changed=$(compare -metric AE -extract "$area" "$work/first.png" "$work/second.png" null: 2>&1 || true)
    awk -v n="${changed%% *}" 'BEGIN { exit !(n > 50000) }' \
        || fail "only $changed pixels of $area changed"
done

kill -0 "$pid" 2>/dev/null || fail "whirlpane ended before the input"
if [ "$count" = 3 ]; then
    xdotool key space
else
    xdotool click 1
fi
status=0
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    wait "$pid" || true
    fail "input on the last monitor did not end the saver: $(xdotool getwindowfocus getwindowname 2>&1)"
fi
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "whirlpane ended with $status after the input, not 0"
if grep -q "cannot take" "$work/out.txt"; then
    fail "the input was not taken: $(cat "$work/out.txt")"
fi

# One window, named for the application, over every monitor; no other of the saver's own.
named=$(grep -c '"Whirlpane"' "$work/tree.txt" || true)
[ "$named" -eq 1 ] || fail "$named windows named Whirlpane: $(cat "$work/tree.txt")"
grep '"Whirlpane"' "$work/tree.txt" | grep -q "(\"whirlpane\" \"whirlpane\")  $span" \
    || fail "the window is not the application's over every monitor: $(grep Whirlpane "$work/tree.txt")"
if grep -E '"saver screen"|640x480' "$work/tree.txt"; then
    fail "a second window of the saver's"
fi
echo "$count monitors under $window_manager: ok (RMSE at most $worst between the pictures)"
