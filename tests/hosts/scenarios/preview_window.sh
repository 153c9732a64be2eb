#!/usr/bin/env bash
# The hack's preview path: `whirlpane --root --window-id ID` draws into a window that this
# test owns, follows it when it is resized, and ends cleanly (status 0, nothing said) when it
# is destroyed, after it was moved and put into another window as XScreenSaver does.
#   preview_window.sh WHIRLPANE X_WINDOW_TOOL
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
tool=$2
under_xvfb "-screen 0 1280x1024x24" "$@"
make_home
on_exit 'kill %1 %2 2>/dev/null || true'
fail_report() { cat "$work/out.txt" 2>/dev/null || true; }

mkfifo "$work/commands" "$work/answers"
"$tool" 400 300 <"$work/commands" >"$work/answers" &
exec 3>"$work/commands" 4<"$work/answers"
read -r id <&4
"$whirlpane" --root --window-id "$id" --drawing-speed 11 --drawing-gap 10 --cycle-speed 10 \
    >"$work/out.txt" 2>&1 &
pid=$!

# Columns of a shot of the window: how many are lit, and whether the outer ones are black.
for _ in $(seq 1 100); do
    sleep 0.1
    import -window "$id" "$work/small.png" 2>/dev/null || continue
    above "$(lit_share "$work/small.png")" 0.9 && break
done
above "$(lit_share "$work/small.png")" 0.9 \
    || fail "the 4:3 window is not filled by the saver"

# Twice as wide: the picture keeps 4:3 in the middle, black at the sides.
echo "resize 800 300" >&3
read -r _ <&4
followed() {
    import -window "$id" "$work/wide.png" 2>/dev/null || return 1
    [ "$(identify -format '%w' "$work/wide.png")" = 800 ] || return 1
    local side max middle
    for side in 190x300+0+0 190x300+610+0; do
        max=$(convert "$work/wide.png" -crop "$side" +repage -format '%[fx:maxima]' info:)
        [ "$max" = 0 ] || return 1
    done
    middle=$(convert "$work/wide.png" -crop 380x280+210+10 +repage -fill white +opaque black \
        -format '%[fx:mean]' info:)
    awk -v l="$middle" 'BEGIN { exit !(l > 0.9) }'
}
resized=""
for _ in $(seq 1 50); do
    sleep 0.1
    followed && { resized=1; break; }
done
[ -n "$resized" ] || fail "the picture did not follow the resize to 800 x 300 (4:3 in the middle, black sides)"

# Moved, put into another window, then moved and destroyed at once: the hack notices and
# ends by itself, cleanly. (SDL looks for the window's new place with a parent that its
# question about the gone window left unset: the error that gives must not end the process
# through Xlib's default handler.)
for command in "move 50 60" reparent "move 10 10"; do
    echo "$command" >&3
    read -r _ <&4
    sleep 0.2
done
echo "move-and-destroy 30 30" >&3
read -r _ <&4
status=0
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the hack still runs after its window was destroyed"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the hack ended with status $status"
[ -s "$work/out.txt" ] && fail "the hack said something"
echo quit >&3
echo "preview window: ok"
