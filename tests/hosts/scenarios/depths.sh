#!/usr/bin/env bash
# Every mode of the whirlpane command, and the add-on's alert, on a 1280 x 1024 X server of
# the given depth (8: PseudoColor, 16, 24, 30: TrueColor). At 8 bits screenshots are taken
# through the colormap installed on the screen (xwd -icmap), which is what a PseudoColor
# display shows; `import` would read them through the root window's own.
# The saver's picture must light its 4:3 area, with black bars around it, and its colours
# must move while no picture is being drawn; a window of the interface kit must show its grey
# panel.
#   depths.sh WHIRLPANE ADDON X_WINDOW DEPTH
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1 addon=$2 x_window=$3 depth=$4
under_xvfb "-screen 0 1280x1024x$depth" "$@"

make_home
on_exit stop_jobs
fail_goes_on=1
fail_where() { echo " at depth $depth"; }
fail_report() { said "$work/err.txt"; }

if [ "$depth" = 8 ]; then
    shot_through_colormap=1
fi
# The largest channel value in a part of a shot (0 for black), and the share of it neither
# black nor white: the windows of someone else's are white before the saver draws in them.
lit() {
    convert "$1" -crop "$2" +repage -fuzz 2% -fill black -opaque white -fuzz 0 \
        -fill white +opaque black -format '%[fx:mean]' info:
}

# check_saver WHAT PID AREA BAR... : the saver (already started as PID) lights AREA, leaves
# the bars black and moves its colours.
check_saver() {
    local what=$1 pid=$2 area=$3
    shift 3
    # The first picture is drawn at the lowest priority: on two loaded cores it can take many
    # seconds to cover half of its area.
    for _ in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || { fail "$what: the command ended"; return; }
        sleep 0.1
        shot "$work/first.png" 2>/dev/null || continue
        above "$(lit "$work/first.png" "$area")" 0.5 && break
    done
    sleep 0.5
    shot "$work/first.png"
    sleep 0.5
    shot "$work/second.png"
    local share
    share=$(lit "$work/first.png" "$area")
    above "$share" 0.5 || { fail "$what: only $share of its area $area is lit"; return; }
    for bar in "$@"; do
        local max
        max=$(measure "$work/first.png" "$bar" maxima)
        # At 8 bits the bars hold the palette's darkest cell, and a palette step that makes
        # another cell the darkest shows them in colour until the saver has refilled them: on
        # a loaded machine a screenshot can fall in between. Black again soon after is right.
        for _ in 1 2 3 4 5; do
            [ "$max" = 0 ] && break
            sleep 0.1
            shot "$work/bar.png" || continue
            max=$(measure "$work/bar.png" "$bar" maxima)
        done
        [ "$max" = 0 ] || { fail "$what: the bar $bar is not black ($max)"; return; }
    done
    local changed
    changed=$(convert "$work/first.png" "$work/second.png" -crop "$area" +repage miff:- \
        | compare -metric AE - null: 2>&1 || true)
    local w=${area%%x*} rest=${area#*x}
    local h=${rest%%+*}
    above "${changed%% *}" "$((w * h / 5))" \
        || { fail "$what: only $changed pixels of $area changed in half a second"; return; }
    echo "depth $depth, $what: ok ($share lit, $changed pixels changed)"
}

# run_saver WHAT AREA BAR... -- ARGUMENTS: the command in the background while it is checked.
run_saver() {
    local what=$1 area=$2
    shift 2
    local bars=()
    while [ "$1" != -- ]; do bars+=("$1"); shift; done
    shift
    "$whirlpane" "$@" --seconds 20 --drawing-speed 11 --drawing-gap 10 --cycle-speed 10 \
        >"$work/err.txt" 2>&1 &
    local pid=$!
    check_saver "$what" "$pid" "$area" "${bars[@]}"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# check_panel WHAT PID: a window of that process shows, most of it a light grey (the panel's
# 216, as near as the depth has it).
check_panel() {
    local what=$1 pid=$2 id="" geometry
    for _ in $(seq 1 60); do
        id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { fail "$what: no window is shown"; return 1; }
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$id")"
    geometry="${WIDTH}x${HEIGHT}+${X}+${Y}"
    shot "$work/panel.png"
    # The commonest colour of the window: "(216,216,216)" and the like.
    local common
    common=$(convert "$work/panel.png" -crop "$geometry" +repage -depth 8 -format %c histogram:info:- \
        | sort -rn | head -n 1 | grep -o '([0-9, ]*)' | head -n 1 | tr -d '() ')
    local r g b
    IFS=, read -r r g b <<<"$common"
    if [ -z "$b" ] || ! awk -v r="$r" -v g="$g" -v b="$b" 'function d(x, y) { return x > y ? x - y : y - x }
        BEGIN { exit !(d(r, 216) <= 8 && d(g, 216) <= 8 && d(b, 216) <= 8) }'; then
        fail "$what: the window $geometry shows mostly ($common), not a light grey"
        return 1
    fi
    echo "depth $depth, $what: ok (mostly $common)"
}

full_area=1280x960+0+32
full_bars=(1280x32+0+0 1280x32+0+992)
run_saver "full screen" "$full_area" "${full_bars[@]}" -- run
run_saver "full screen, Blanket" "$full_area" "${full_bars[@]}" -- run --blanket
# A window of its own, centred: 640 x 480 at (320, 272).
run_saver "a window" 640x480+320+272 -- run --window
run_saver "the root window" "$full_area" "${full_bars[@]}" -- --root

# A window of someone else's, 480 x 300 at (100, 100): the picture 400 x 300, bars of 40.
coproc window { "$x_window" 480 300; }
# Kept now: bash unsets window_PID once the coprocess has ended.
window_pid=$window_PID
read -r window_id <&"${window[0]}"
run_saver "a window of someone else's" 400x300+140+100 40x300+100+100 40x300+540+100 \
    -- --root --window-id "$window_id"
echo quit >&"${window[1]}"
wait "$window_pid" 2>/dev/null || true

# Beside a deep screen, a window of another depth: 32 bits, with alpha. The hack follows the
# window's visual, not the screen's.
if [ "$depth" -ge 24 ]; then
    coproc window { "$x_window" 480 300 32; }
    window_pid=$window_PID
    read -r window_id <&"${window[0]}"
    run_saver "a 32-bit window of someone else's" 400x300+140+100 40x300+100+100 40x300+540+100 \
        -- --root --window-id "$window_id"
    echo quit >&"${window[1]}"
    wait "$window_pid" 2>/dev/null || true
fi

"$whirlpane" config --seconds 20 >"$work/err.txt" 2>&1 &
config=$!
check_panel "the settings panel" "$config" || true
kill "$config" 2>/dev/null || true
wait "$config" 2>/dev/null || true

# The add-on run as a program: its alert in a window, which Escape answers.
"$addon" </dev/null >"$work/err.txt" 2>&1 &
alert=$!
if check_panel "the alert" "$alert"; then
    id=$(xdotool search --onlyvisible --pid "$alert" | head -n 1)
    xdotool windowfocus --sync "$id" key Escape 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$alert" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$alert" 2>/dev/null && fail "the alert: Escape did not answer it"
fi
kill "$alert" 2>/dev/null || true
wait "$alert" 2>/dev/null || true

[ "$failures" -eq 0 ] || exit 1
echo "every mode at depth $depth: ok"
