#!/usr/bin/env bash
# The add-on file run as a program on an X server of its own: its alert is a real message
# box, found on the screen and answered with a click or a key, and the answer is acted on.
# Return chooses the last button ("Go there"), Escape the first ("Oh"), and so does closing
# the box as a window manager does.
#   alert_on_screen.sh ADDON X_CLOSE
set -euo pipefail
addon=$1
xclose=$2
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    export WHIRLPANE_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

# The screenshots stay here for a look.
shots=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work XDG_DATA_HOME=$work/data
unset WAYLAND_DISPLAY
folder="$work/data/whirlpane/boot/home/config/add-ons/Screen Savers"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The id of the window titled "Whirlpane", once it is on the screen; empty after 10 seconds.
find_alert() {
    local id
    for _ in $(seq 1 100); do
        id=$(xwininfo -root -children | awk '/"Whirlpane"/ { print $1; exit }')
        if [ -n "$id" ]; then
            echo "$id"
            return
        fi
        sleep 0.1
    done
}

# Clicks the leftmost button of the alert WINDOW, found in its screenshot SHOT by the
# buttons' face colour.
click_first_button() {
    local window=$1 shot=$2 box
    box=$(convert "$shot" -fill black +opaque "srgb(240,240,240)" -trim -format '%X %Y %w %h' info:)
    read -r left top _ height <<<"${box//+/}"
    xdotool mousemove --window "$window" $((left + 8)) $((top + height / 2)) click 1
}

# Runs FILE (as itself, no shell in between), answers its alert with ANSWER (a key, "click"
# for the first button, or "close" for the window manager's close), and reports the program's exit status in $status. Its
# output goes to $work/out.txt.
launch() {
    local file=$1 answer=$2 shot=$shots/$3.png window
    "$file" </dev/null >"$work/out.txt" 2>&1 &
    local pid=$!
    window=$(find_alert)
    if [ -z "$window" ]; then
        fail "$file: no alert on the screen"
        cat "$work/out.txt"
        kill "$pid" 2>/dev/null || true
    else
        import -window "$window" "$shot"
        if [ "$answer" = click ]; then
            click_first_button "$window" "$shot"
        elif [ "$answer" = close ]; then
            "$xclose" "$window"
        else
            xdotool key --window "$window" "$answer" 2>/dev/null
        fi
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$file ended with $status: $(cat "$work/out.txt")"
}

mkdir -p "$work/away"

# Answered "Oh" with a click: nothing moves.
cp "$addon" "$work/away/Whirlpane"
launch "$work/away/Whirlpane" click alert-install
[ -f "$work/away/Whirlpane" ] || fail "answered Oh, the file moved"
[ ! -e "$folder" ] || fail "answered Oh, the screen-saver folder was made"

# Closed by the window manager: as Escape, the first button.
launch "$work/away/Whirlpane" close alert-install-closed
[ -f "$work/away/Whirlpane" ] || fail "closed, the file moved"
[ ! -e "$folder" ] || fail "closed, the screen-saver folder was made"

# Answered "Go there", from a folder whose name a shell would expand.
odd="$work/away/\$HOME \`touch pwned\` \"x\""
mkdir -p "$odd"
mv "$work/away/Whirlpane" "$odd/Whirlpane"
launch "$odd/Whirlpane" Return alert-install-go
[ ! -e "$odd/Whirlpane" ] || fail "answered Go there, the file is still in its old place"
cmp -s "$addon" "$folder/Whirlpane" || fail "answered Go there, the file is not in the folder"
[ ! -e "$work/pwned" ] || fail "a shell ran the path's backquotes"

# From its installed place: the about box, whose one button changes nothing.
before=$(stat -c '%i %Y' "$folder/Whirlpane")
launch "$folder/Whirlpane" Escape alert-about
[ "$(stat -c '%i %Y' "$folder/Whirlpane")" = "$before" ] || fail "the about box touched the file"
[ "$(ls -A "$folder")" = "Whirlpane" ] || fail "the folder holds $(ls -A "$folder")"

[ "$failures" -eq 0 ] && echo "alerts on screen: ok"
exit "$failures"
