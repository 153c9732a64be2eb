#!/usr/bin/env bash
# The settings window's preview on a headless sway (no X, so no window to embed: the saver's
# process sends its frames to the settings window): with the still picture of known colours,
# the preview area shows exactly that picture scaled to its 320 x 240, each pixel the colour
# of the frame's pixel under its centre, and it keeps doing so after the window was drawn
# again for a slider moved.
#   wayland_preview.sh WHIRLPANE KNOWN_COLOURS_ADDON
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
known_addon=$2
# shellcheck source=../../support/sway.sh
. "$support/sway.sh"

need_sway grim wtype

make_work /tmp/whirlpane-preview-XXXXXX
open_work_to_users
config_pid=
stop_at_exit config_pid
make_user wl-preview "$work/home"
user=$made_user
make_reachable "$work/bin" "$whirlpane" "$known_addon"
whirlpane=${reachable[0]}
known_addon=${reachable[1]}

# Floating windows without borders: the 650 x 290 settings window lies centred at 315,367.
floating_sway_conf

fail_report() { show_logs; }

start_sway "$user"

# The known picture (640 x 480: a 64 x 48 block of colour 3 at the top left, the left half
# colour 1, the right half colour 2) halved: output pixel x shows input pixel 2x + 1.
convert -size 320x240 'xc:rgb(30,90,220)' -fill 'rgb(200,120,40)' -draw 'rectangle 0,0 159,239' \
    -fill 'rgb(250,180,100)' -draw 'rectangle 0,0 31,23' "$work/expected.png"
preview_area=320x240+635+377
# wrong_pixels: how many pixels of the preview area differ from the known picture halved.
wrong_pixels() {
    as_wayland grim "$work/home/shot.png" 2>/dev/null || { echo "no screenshot"; return; }
    convert "$work/home/shot.png" -crop "$preview_area" +repage -alpha off "$work/area.png"
    compare -metric AE "$work/area.png" "$work/expected.png" null: 2>&1 || true
}
# shows_known WHEN: within ten seconds the area is exactly the known picture halved.
shows_known() {
    local wrong=
    for _ in $(seq 50); do
        sleep 0.2
        kill -0 "$config_pid" 2>/dev/null || fail "$1: the settings window ended"
        wrong=$(wrong_pixels)
        [ "$wrong" = 0 ] && { echo "$1: the preview is the picture at its size"; return 0; }
    done
    cp "$work/area.png" "$work/wrong.png" 2>/dev/null || true
    fail "$1: $wrong pixels of the preview differ from the picture halved"
}

"${wayland[@]}" "$whirlpane" config --addon "$known_addon" >"$work/config.log" 2>&1 &
config_pid=$!
shows_known "at first"

# A slider moved and let go: the window is drawn again and the preview starts anew.
as_wayland wtype -s 300 -k Tab -s 100 -k Right
shows_known "after a slider moved"

as_wayland wtype -s 100 -k Escape
ends_within "$config_pid" 30 || fail "Escape did not close the settings window"
status=0
wait "$config_pid" || status=$?
config_pid=
[ "$status" -eq 0 ] || fail "the settings window ended with status $status"
grep -q 'preview stopped' "$work/config.log" && fail "the preview stopped by itself"
echo "wayland preview: ok"
