#!/usr/bin/env bash
# The saver full screen on two or three monitors of different sizes side by side, the second
# lower down, under a window manager or none, on a screen of the given depth and through
# either of the add-on's interfaces: each monitor shows the whole picture scaled to fit, 4:3
# kept, with black bars (above and below on the 1280 x 1024 one, left and right on the
# 1024 x 576 and 1280 x 720 ones), also where the window manager's bars and panels lie;
# nothing is drawn where no monitor is; the colours move on each; one window named for the
# application covers them. With two monitors a click on the second ends it, with three a key
# typed while the pointer is on the third.
#   several_monitors.sh WHIRLPANE [none|openbox|i3|xfwm4] [2|3] [8|16|24|30] [class|blanket]
# xfwm4 comes with xfce4-panel, i3 with its i3bar on each monitor. "blanket" drives the
# add-on through its C entry points, "class" (the default) through its screen-saver class.
# At 8 bits (PseudoColor) screenshots are read through the colormap installed on the screen,
# which is what the monitors show: the saver's own. The bars there hold the palette's darkest
# colour, black at nearly every step.
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
window_manager=${2:-none}
count=${3:-2}
depth=${4:-24}
interface=${5:-class}
. "$support/two_monitors.sh"

case $interface in
class) interface_flag=() ;;
blanket) interface_flag=(--blanket) ;;
*) echo "FAIL: no such interface: $interface"; exit 1 ;;
esac
row="$count monitors at depth $depth, $interface interface, window manager $window_manager"

make_home
pid=
helpers=()
stop_at_exit pid
on_exit 'for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done'

fail_where() { echo " ($row)"; }
fail_report() {
    cat "$work/out.txt" 2>/dev/null || true
    xwininfo -root -tree || true
}
# wait_for WHAT COMMAND...: until the command succeeds, for at most ten seconds.
has_window() { xwininfo -root -tree | grep -q "$1"; }
# fault WHAT: a fault on the screen, told at once; the screen's other checks go on, so that
# the message says all that is wrong there.
faults=0
fault() {
    echo "FAIL ($row): $*"
    faults=$((faults + 1))
}

# Each monitor's place in the root window, its picture's 4:3 place and its bars; and the
# parts of the window's span that no monitor shows. Each with a name for the failure messages.
monitors=(1280x1024+0+0 1024x576+1280+224)
monitor_names=("the first monitor" "the second monitor")
lit=(1280x960+0+32 768x576+1408+224)
lit_names=("the first monitor's picture" "the second monitor's picture")
bars=(1280x32+0+0 1280x32+0+992 128x576+1280+224 128x576+2176+224)
bar_names=("the first monitor's top bar" "the first monitor's bottom bar"
    "the second monitor's left bar" "the second monitor's right bar")
unseen=(1024x224+1280+0 1024x224+1280+800)
unseen_names=("the span above the second monitor" "the span below the second monitor")
if [ "$count" = 3 ]; then
    start_two_monitors --depth "$depth" "$work" 1280x1024 1024x576 1280x224 1280x720 2304x0
    monitors+=(1280x720+2304+0)
    monitor_names+=("the third monitor")
    lit+=(960x720+2464+0)
    lit_names+=("the third monitor's picture")
    bars+=(160x720+2304+0 160x720+3424+0)
    bar_names+=("the third monitor's left bar" "the third monitor's right bar")
    unseen+=(1280x304+2304+720)
    unseen_names+=("the span below the third monitor")
    span=3584x1024+0+0
    input_at="3000 400"
else
    start_two_monitors --depth "$depth" "$work" 1280x1024 1024x576 1280x224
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

if [ "$depth" = 8 ]; then
    shot_through_colormap=1
fi
all_lit() {
    local area
    for area in "${lit[@]}"; do
        above "$(lit_share "$1" "$area")" 0.5 || return 1
    done
}
# colours IMAGE GEOMETRY: what the area shows, for a failure's message: its three commonest
# colours in 8-bit values with their shares, "(0,0,0) 97.0%, (41,41,43) 3.0%".
colours() {
    local w=${2%%x*} rest=${2#*x}
    local h=${rest%%+*}
    convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info:- | sort -rn | head -n 3 \
        | awk -v total="$((w * h))" '{
            match($0, /\([^)]*\)/)
            colour = substr($0, RSTART, RLENGTH)
            gsub(/ /, "", colour)
            printf "%s%s %.1f%%", (NR > 1 ? ", " : ""), colour, 100 * $1 / total
        } END { print "" }'
}
# lit_box IMAGE GEOMETRY: where in the root window the area's pixels that are not black lie,
# as WxH+X+Y, or "nowhere".
lit_box() {
    local x=${2#*+} box
    local y=${x#*+}
    x=${x%%+*}
    # Black around it, so that the picture's own corners are never taken for the background.
    box=$(convert "$1" -crop "$2" +repage -fill white +opaque black -bordercolor black \
        -border 1 -format %@ info:)
    local size=${box%%+*} at=${box#*+}
    if [ "$size" = 0x0 ] || [ "$size" = 1x1 ]; then
        echo nowhere
    else
        echo "$size+$((x + ${at%%+*} - 1))+$((y + ${at#*+} - 1))"
    fi
}
# check_dark IMAGE GEOMETRY NAME: the area is black. At 8 bits it holds the palette's
# darkest cell, and xwd reads the pixels a moment before the colormap: when a palette step
# in between makes another cell the darkest, the shot shows the old one's new colour. Black
# again in a shot soon after is right.
check_dark() {
    local image=$1 area=$2 name=$3 max
    max=$(measure "$image" "$area" maxima)
    if [ "$depth" = 8 ]; then
        for _ in 1 2 3 4 5; do
            [ "$max" = 0 ] && break
            sleep 0.1
            shot "$work/dark.png" || continue
            image=$work/dark.png
            max=$(measure "$image" "$area" maxima)
        done
    fi
    [ "$max" = 0 ] || fault "$name $area is not black: it shows $(colours "$image" "$area")"
}

"$whirlpane" run "${interface_flag[@]}" --seconds 20 --drawing-speed 11 --drawing-gap 10 \
    --cycle-speed 10 >"$work/out.txt" 2>&1 &
pid=$!

for _ in $(seq 1 30); do
    sleep 0.1
    shot "$work/first.png" 2>/dev/null || continue
    all_lit "$work/first.png" && break
done
sleep 1
shot "$work/first.png"
sleep 0.5
shot "$work/second.png"
xwininfo -root -tree >"$work/tree.txt"

for i in "${!lit[@]}"; do
    share=$(lit_share "$work/first.png" "${lit[$i]}")
    awk -v s="$share" 'BEGIN { exit !(s > 0.5) }' \
        || fault "only $share of ${lit_names[$i]} ${lit[$i]} is lit: it shows $(colours "$work/first.png" "${lit[$i]}")"
done
for i in "${!bars[@]}"; do
    check_dark "$work/first.png" "${bars[$i]}" "${bar_names[$i]}"
done
for i in "${!unseen[@]}"; do
    check_dark "$work/first.png" "${unseen[$i]}" "${unseen_names[$i]}, where no monitor is,"
done
# The same picture on each, not a part of one wide one: brought to one small size, they
# differ only by their scaling. A screenshot can fall between the monitors' parts of one
# frame, where the colours have moved on; so a few are looked at before it counts as wrong.
# same_pictures SHOT: sets worst and wrong.
same_pictures() {
    local i difference
    convert "$1" -crop "${lit[0]}" +repage -scale 160x120! "$work/one.png"
    worst=0 wrong=
    for i in "${!lit[@]}"; do
        [ "$i" -gt 0 ] || continue
        convert "$1" -crop "${lit[$i]}" +repage -scale 160x120! "$work/other.png"
        difference=$(compare -metric RMSE "$work/one.png" "$work/other.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
        awk -v d="$difference" 'BEGIN { exit !(d < 0.08) }' \
            || wrong="${lit_names[$i]} ${lit[$i]} is another picture than the first monitor's (RMSE $difference)"
        worst=$(awk -v a="$worst" -v b="$difference" 'BEGIN { print (b > a ? b : a) }')
    done
    [ -z "$wrong" ]
}
if ! same_pictures "$work/first.png"; then
    for _ in 1 2 3 4 5; do
        sleep 0.2
        shot "$work/again.png" && same_pictures "$work/again.png" && break
    done
    [ -z "$wrong" ] || fault "$wrong"
fi
for i in "${!lit[@]}"; do
    changed=$(compare -metric AE -extract "${lit[$i]}" "$work/first.png" "$work/second.png" null: 2>&1 || true)
    awk -v n="${changed%% *}" 'BEGIN { exit !(n > 50000) }' \
        || fault "only $changed pixels of ${lit_names[$i]} ${lit[$i]} changed in half a second"
done

if [ "$faults" -gt 0 ]; then
    for i in "${!monitors[@]}"; do
        echo "    ${monitor_names[$i]} ${monitors[$i]} is lit within $(lit_box "$work/first.png" "${monitors[$i]}")"
    done
    fail "$faults faults on the screen (above)"
fi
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
echo "$row: ok (RMSE at most $worst between the pictures)"
