#!/usr/bin/env bash
# Full screen on a headless sway with two or three outputs of different sizes (the further
# ones made with `swaymsg create_output`): each output shows the whole picture with black
# bars, seen with grim, and a key ends the saver. With --plug the third output is made while
# the saver runs, and then the second is switched off: the new one shows the picture at once,
# and the saver goes on on the others.
#   wayland_outputs.sh WHIRLPANE 2|3 [--plug]
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
count=$2
plug=${3:-}
# shellcheck source=../../support/sway.sh
. "$support/sway.sh"

need_sway grim wtype

make_work /tmp/whirlpane-outputs-XXXXXX
open_work_to_users
stop_at_exit pid
make_user wl-outputs "$work/home"
user=$made_user
make_reachable "$work/bin" "$whirlpane"
whirlpane=${reachable[0]}

cat >"$work/sway.conf" <<'CONFIG'
output HEADLESS-1 resolution 1280x1024 position 0 0
output HEADLESS-2 resolution 1024x576 position 1280 224
output HEADLESS-3 resolution 1280x720 position 2304 0
xwayland disable
default_border none
CONFIG
fail_where() { echo ": $count outputs"; }
fail_report() { show_logs; }

start_sway "$user"
# Each new output takes its place from the configuration.
socket=$(ls "$work"/run/sway-ipc.*.sock)
swaymsg() { as_wayland SWAYSOCK="$socket" swaymsg "$@" >/dev/null || fail "swaymsg $* failed"; }
made=$count
[ -n "$plug" ] && made=$((count - 1))
for _ in $(seq 2 "$made"); do swaymsg create_output; done

lit=(1280x960+0+32 768x576+1408+224)
bars=(1280x32+0+0 1280x32+0+992 128x576+1280+224 128x576+2176+224)
if [ "$count" = 3 ]; then
    lit+=(960x720+2464+0)
    bars+=(160x720+2304+0 160x720+3424+0)
fi
# grim writes an alpha channel since 1.4, which ImageMagick 7 counts in maxima: leave it out.
lit_share() { convert "$work/$1.png" -alpha off -crop "$2" +repage -fill white +opaque black -format '%[fx:mean]' info:; }
all_lit() {
    local area
    for area in "${lit[@]}"; do
        awk -v s="$(lit_share "$1" "$area")" 'BEGIN { exit !(s > 0.5) }' || return 1
    done
}
bar_max() { convert "$work/$1.png" -alpha off -crop "$2" +repage -format '%[fx:maxima]' info:; }
all_bars_black() {
    local bar
    for bar in "${bars[@]}"; do
        [ "$(bar_max "$1" "$bar")" = 0 ] || return 1
    done
}

"${wayland[@]}" "$whirlpane" run --seconds 30 --drawing-speed 11 --drawing-gap 10 \
    --cycle-speed 10 >"$work/saver.log" 2>&1 &
pid=$!
# check_outputs NAME: every output in `lit` shows the picture and every bar is black.
check_outputs() {
    for _ in $(seq 50); do
        sleep 0.2
        kill -0 "$pid" 2>/dev/null || fail "$1: the saver ended"
        sway_shot lit 2>/dev/null || continue
        # A window made for a new output takes a moment to be placed full screen on it.
        all_lit lit && all_bars_black lit && break
    done
    sleep 0.5
    sway_shot "$1"
    local area bar share max
    for area in "${lit[@]}"; do
        share=$(lit_share "$1" "$area")
        awk -v s="$share" 'BEGIN { exit !(s > 0.5) }' || fail "$1: only $share of $area shows the picture"
    done
    for bar in "${bars[@]}"; do
        max=$(bar_max "$1" "$bar")
        [ "$max" = 0 ] || fail "$1: the bar $bar is not black ($max)"
    done
}
if [ -n "$plug" ]; then
    # The last output's picture and bars are looked at once it is made.
    all=("${lit[@]}")
    all_bars=("${bars[@]}")
    lit=("${all[@]:0:$made}")
    bars=("${all_bars[@]:0:$((2 * made))}")
    check_outputs before
    swaymsg create_output
    lit=("${all[@]}")
    bars=("${all_bars[@]}")
    check_outputs plugged
    # sway 1.7 has no "unplug"; an output disabled is gone from its clients as well.
    swaymsg output HEADLESS-2 disable
    lit=("${all[0]}" "${all[2]}")
    bars=("${all_bars[@]:0:2}" "${all_bars[@]:4:2}")
    check_outputs unplugged
else
    check_outputs outputs
fi

as_wayland wtype -s 300 -k space
ends_within "$pid" 30 || fail "still running after a key"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "ended with status $status after a key"
echo "$count outputs on sway${plug:+, the last plugged in and the second switched off}: each shows the whole picture"
