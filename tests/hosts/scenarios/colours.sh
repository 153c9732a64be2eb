#!/usr/bin/env bash
# Colours on an X server of the given depth (8: PseudoColor, 16, 24, 30: TrueColor) read back
# from the screen and compared with what they must be, each channel within one step of the
# depth's own channel width (5-6-5 at 16 bits, 10 at 30, 8 elsewhere): a still picture in
# known colours (the add-on KNOWN) in each way the command shows a screen and in the settings
# window's preview, and at 16 bits and deeper the settings panel's grey, 216; and a visual
# the user names is the one taken. At 8 bits screenshots go through the colormap installed
# on the screen (xwd -icmap), which is what a PseudoColor display shows.
# SERVER_OPTIONS go to Xvfb: "-cc 5" makes the default visual DirectColor, as some servers
# have it, where the windows of our own must still take a TrueColor one. There only those
# are looked at, each through its own colormap: the screen's is the root's, whose cells
# Xvfb leaves black.
#   colours.sh WHIRLPANE KNOWN X_WINDOW DEPTH [SERVER_OPTIONS]
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1 known=$2 x_window=$3 depth=$4 server=${5:-}
under_xvfb "$server -screen 0 1280x1024x$depth" "$@"

make_home
on_exit stop_jobs
fail_goes_on=1
fail_where() { echo " at depth $depth"; }
fail_report() { said "$work/err.txt"; }

# ImageMagick reads 16-bit XWD files a little off, and the root window through its colormap
# (all black for a DirectColor root): xwd at 8 and 24 bits, import at 16 and 30.
if [ "$depth" = 8 ] || [ "$depth" = 24 ]; then
    shot_through_colormap=1
fi
# The bits of red, green and blue the screen keeps; one step of a channel of b bits is
# 255 / (2^b - 1) in 8-bit terms, and a value may be off by less than that.
case $depth in
    16) bits=(5 6 5) ;;
    30) bits=(10 10 10) ;;
    *) bits=(8 8 8) ;;
esac
# near R,G,B R,G,B: whether the colour seen is the one wanted within the depth's steps.
near() {
    local seen wanted
    IFS=, read -r -a seen <<<"$1"
    IFS=, read -r -a wanted <<<"$2"
    for c in 0 1 2; do
        awk -v s="${seen[c]}" -v w="${wanted[c]}" -v b="${bits[c]}" \
            'BEGIN { d = s > w ? s - w : w - s; exit !(d < 255 / (2 ^ b - 1)) }' \
            || return 1
    done
}
# The colour at one point of a shot, as R,G,B on a scale of 255, unrounded: at 30 bits a
# channel lies between two 8-bit values.
colour_at() {
    convert "$1" -crop "1x1+$2+$3" +repage -format '%[fx:255*r],%[fx:255*g],%[fx:255*b]' info:
}

# What the add-on shows: black, then index 1 on the left half, 2 on the right and 3 in a
# 64 x 48 block at the top left.
declare -A palette=([0]=0,0,0 [1]=200,120,40 [2]=30,90,220 [3]=250,180,100)

# A window of that process, or nothing.
window_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1 || true; }

# check_picture WHAT PID PROBES: each probe "X,Y,INDEX" (screen place, palette index) shows
# that entry; the screen is looked at until it does, for at most ten seconds.
check_picture() {
    local what=$1 pid=$2 probes=$3 wrong=""
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || { fail "$what: the command ended"; return; }
        sleep 0.2
        if [ -n "$server" ]; then
            local id
            id=$(window_of "$pid")
            [ -n "$id" ] && import -window "$id" "$work/shot.png" 2>/dev/null || continue
        else
            shot "$work/shot.png" 2>/dev/null || continue
        fi
        wrong=""
        for probe in $probes; do
            IFS=, read -r x y index <<<"$probe"
            local seen
            seen=$(colour_at "$work/shot.png" "$x" "$y")
            near "$seen" "${palette[$index]}" \
                || { wrong="at ($x, $y) ($seen), not entry $index (${palette[$index]})"; break; }
        done
        [ -z "$wrong" ] && { echo "depth $depth, $what: ok"; return; }
    done
    fail "$what: $wrong"
}

# run_known WHAT PROBES -- ARGUMENTS
run_known() {
    local what=$1 probes=$2
    shift 3
    "$whirlpane" "$@" --addon "$known" --seconds 20 >"$work/err.txt" 2>&1 &
    local pid=$!
    check_picture "$what" "$pid" "$probes"
    # A window of its own has the screen's own kind of visual: a DirectColor one would bring
    # a private colormap that shows everything else in false colours once installed.
    if [ "$1" = run ] && [ "$depth" -ge 16 ]; then
        local id class
        id=$(window_of "$pid")
        class=$(xwininfo -id "${id:-none}" 2>/dev/null | awk '/Visual Class:/ { print $3 }') || true
        [ "$class" = TrueColor ] || fail "$what: the window has a ${class:-no} visual, not TrueColor"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Full screen, 1280 x 1024: the picture doubled, at (0, 32); black bars above and below.
# Each region's corners.
full="0,32,3 127,127,3 128,32,1 639,991,1 640,32,2 1279,991,2 0,0,0 1279,1023,0"
run_known "full screen" "$full" -- run
if [ -z "$server" ]; then
    run_known "the root window" "$full" -- --root
    # A window of its own, centred: 640 x 480 at (320, 272).
    run_known "a window" "320,272,3 383,319,3 384,272,1 639,751,1 640,272,2 959,751,2" -- run --window
fi

# A window of someone else's, 480 x 300 at (100, 100): the picture 400 x 300 at (140, 100),
# scaled by 5/8; probes in the middle of each region.
foreign="160,115,3 240,250,1 440,250,2 120,250,0 560,250,0"
windows=("")
[ "$depth" -ge 24 ] && windows+=(32)
[ -n "$server" ] && windows=()
for window_depth in "${windows[@]}"; do
    # shellcheck disable=SC2086
    coproc window { "$x_window" 480 300 $window_depth; }
    # Kept now: bash unsets window_PID once the coprocess has ended.
    window_pid=$window_PID
    read -r window_id <&"${window[0]}"
    run_known "a window of someone else's${window_depth:+ of $window_depth bits}" "$foreign" \
        -- --root --window-id "$window_id"
    echo quit >&"${window[1]}"
    wait "$window_pid" 2>/dev/null || true
done

# The settings window's preview: the hack in a process of its own, drawing into a window
# the settings window made in itself, 320 x 240 (the picture halved, filling it).
"$whirlpane" config --addon "$known" --seconds 20 >"$work/err.txt" 2>&1 &
config=$!
preview_window=""
for _ in $(seq 1 100); do
    for child in $(pgrep -P "$config" || true); do
        preview_window=$(tr '\0' '\n' <"/proc/$child/cmdline" 2>/dev/null \
            | grep -A1 -x -- --window-id | tail -n 1) || true
    done
    [ -n "$preview_window" ] && break
    sleep 0.1
done
if [ -z "$preview_window" ]; then
    fail "the settings window's preview: none started"
else
    eval "$(xwininfo -id "$preview_window" | awk '/Absolute upper-left X/ { print "px=" $4 }
        /Absolute upper-left Y/ { print "py=" $4 } /Visual Class/ { print "pclass=" $3 }')"
    [ "$depth" -lt 16 ] || [ "$pclass" = TrueColor ] \
        || fail "the settings window's preview has a $pclass visual, not TrueColor"
    [ -n "$server" ] || check_picture "the settings window's preview" "$config" \
        "$((px + 16)),$((py + 12)),3 $((px + 80)),$((py + 120)),1 $((px + 240)),$((py + 120)),2"
fi
kill "$config" 2>/dev/null || true
wait "$config" 2>/dev/null || true

# A visual the user names for SDL stays theirs.
if [ "$depth" = 24 ] && [ -z "$server" ]; then
    named=$(xdpyinfo | awk '/visual id:/ { id = $3 } /class:/ && $2 == "DirectColor" && !found { print id; found = 1 }')
    SDL_VIDEO_X11_VISUALID=$named "$whirlpane" run --window --addon "$known" --seconds 20 \
        >"$work/err.txt" 2>&1 &
    pid=$!
    id=""
    for _ in $(seq 1 60); do
        id=$(window_of "$pid")
        [ -n "$id" ] && break
        sleep 0.1
    done
    visual=$(xwininfo -id "${id:-none}" 2>/dev/null | awk '/Visual:/ { print $2 }') || true
    [ -n "$named" ] && [ "$visual" = "$named" ] \
        || fail "with SDL_VIDEO_X11_VISUALID=$named the window has the visual '$visual'"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
fi

# The settings panel's grey, where the depth can show it (at 8 bits it is the nearest of
# the colours the panel's painter takes).
if [ "$depth" -ge 16 ]; then
    "$whirlpane" config --seconds 20 >"$work/err.txt" 2>&1 &
    config=$!
    id=""
    for _ in $(seq 1 60); do
        id=$(window_of "$config")
        [ -n "$id" ] && break
        sleep 0.1
    done
    if [ -z "$id" ]; then
        fail "the settings panel: no window is shown"
    else
        class=$(xwininfo -id "$id" | awk '/Visual Class:/ { print $3 }') || true
        [ "$class" = TrueColor ] || fail "the settings panel has a $class visual, not TrueColor"
        # Through the window's own colormap, which a window manager installs while it has
        # the focus: a private one of a DirectColor visual shows other colours than the
        # screen's. Looked at until it is drawn, for at most five seconds.
        common=""
        for _ in $(seq 1 25); do
            sleep 0.2
            import -window "$id" "$work/panel.png" 2>/dev/null || continue
            # The commonest colour of the window: the panel.
            common=$(convert "$work/panel.png" -depth 8 -format %c histogram:info:- | sort -rn \
                | head -n 1 | grep -o '([0-9, ]*)' | head -n 1 | tr -d '() ') || true
            near "$common" 216,216,216 && break
        done
        if near "$common" 216,216,216; then
            echo "depth $depth, the settings panel: ok ($common)"
        else
            fail "the settings panel shows mostly ($common), not 216,216,216"
        fi
    fi
    kill "$config" 2>/dev/null || true
    wait "$config" 2>/dev/null || true
fi

[ "$failures" -eq 0 ] || exit 1
echo "colours at depth $depth: ok"
