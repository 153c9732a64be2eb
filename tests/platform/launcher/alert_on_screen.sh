#!/usr/bin/env bash
# The add-on file run as a program on an X server of its own: its alert is a window of the
# platform's interface kit, found on the screen by its title and class, looked at in a
# screenshot (the text drawn, one face for each button), answered with a click, a key or the
# window manager's close, and the answer is acted on. Return takes the default, last button
# ("Go there"), Escape the first ("Oh"); Tab moves the focus to the next button first.
#   alert_on_screen.sh ADDON X_CLOSE_TOOL
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
addon=$1
close_tool=$2
under_xvfb "-screen 0 1280x1024x24" "$@"

# The screenshots stay here for a look.
shots=$PWD
make_home
cd "$work"
unset WAYLAND_DISPLAY
folder="$work/data/whirlpane/boot/home/config/add-ons/Screen Savers"

fail_goes_on=1
fail_where() { echo " ($case)"; }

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

# The buttons' faces in the screenshot SHOT, in the panel highlight, left to right: one
# "WIDTHxHEIGHT+X+Y" a line.
button_faces() {
    convert "$1" -fill black +opaque "srgb(240,240,240)" -fill white -opaque "srgb(240,240,240)" \
        -define connected-components:verbose=true -define connected-components:area-threshold=300 \
        -connected-components 4 null: |
        awk '/srgb\(255,255,255\)|gray\(255\)/ { print $2 }' | sort -t+ -k2 -n
}

# The dark pixels (text) in the part of SHOT right of the icon's band and above TOP.
ink_above() {
    local shot=$1 top=$2
    convert "$shot" -crop "10000x${top}+60+0" +repage -colorspace gray -threshold 40% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# Runs FILE (as itself, no shell in between), looks at its alert, which should show BUTTONS
# buttons, answers it with ANSWER (xdotool keys, "click N" for button N from 0, or "close"),
# and checks that the program ends with status 0. Its output goes to $work/out.txt.
launch() {
    local file=$1 buttons=$2 answer=$3 shot=$shots/$4.png window faces count ink
    "$file" </dev/null >"$work/out.txt" 2>&1 &
    local pid=$!
    window=$(find_alert)
    if [ -z "$window" ]; then
        fail "$file: no alert on the screen"
        cat "$work/out.txt"
        kill "$pid" 2>/dev/null || true
    else
        xprop -id "$window" WM_CLASS | grep -qx 'WM_CLASS(STRING) = "whirlpane", "whirlpane"' \
            || fail "its class is $(xprop -id "$window" WM_CLASS)"
        # Drawn once it is mapped: wait for the faces to show.
        for _ in $(seq 1 50); do
            import -window "$window" "$shot"
            faces=$(button_faces "$shot")
            [ -n "$faces" ] && break
            sleep 0.1
        done
        count=$(grep -c . <<<"$faces" || true)
        [ "$count" -eq "$buttons" ] || fail "$count button faces, not $buttons: $faces"
        local top
        top=$(head -n1 <<<"$faces" | awk -F+ '{ print $3 }')
        ink=$(ink_above "$shot" "${top:-1}")
        [ "$ink" -gt 400 ] || fail "only $ink dark pixels of text above the buttons"
        case $answer in
        click*)
            local face=$(sed -n "$((${answer#click } + 1))p" <<<"$faces") size x y
            size=${face%%+*}
            x=$(awk -F+ '{ print $2 }' <<<"$face")
            y=$(awk -F+ '{ print $3 }' <<<"$face")
            xdotool mousemove --window "$window" $((x + ${size%x*} / 2)) $((y + ${size#*x} / 2)) \
                click 1
            ;;
        close)
            "$close_tool" "$window"
            ;;
        *)
            # Keys go where the input focus is, which a window manager would give the alert.
            xdotool windowfocus --sync "$window" key --delay 50 $answer
            ;;
        esac
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$file ended with $status: $(cat "$work/out.txt")"
    ! grep -q 'answered' "$work/out.txt" || fail "answered without the window: $(cat "$work/out.txt")"
}

mkdir -p "$work/away"
cp "$addon" "$work/away/Whirlpane"

# Answered "Oh" each way: nothing moves.
for entry in "click 0|alert-install" "Escape|alert-install-escape" "Tab Return|alert-install-tab" \
    "close|alert-install-close"; do
    IFS='|' read -r answer name <<<"$entry"
    case="install, answered $answer"
    launch "$work/away/Whirlpane" 2 "$answer" "$name"
    [ -f "$work/away/Whirlpane" ] || fail "the file moved"
    [ ! -e "$folder" ] || fail "the screen-saver folder was made"
done

# Answered "Go there" with Return, from a folder whose name a shell would expand.
case="install, answered Return"
odd="$work/away/\$HOME \`touch pwned\` \"x\""
mkdir -p "$odd"
mv "$work/away/Whirlpane" "$odd/Whirlpane"
launch "$odd/Whirlpane" 2 Return alert-install-go
[ ! -e "$odd/Whirlpane" ] || fail "the file is still in its old place"
cmp -s "$addon" "$folder/Whirlpane" || fail "the file is not in the folder"
[ ! -e "$work/pwned" ] || fail "a shell ran the path's backquotes"

# "Go there" with a click on the second button, under another name.
case="install, second button clicked"
cp "$addon" "$work/away/My Saver"
launch "$work/away/My Saver" 2 "click 1" alert-install-click-go
[ ! -e "$work/away/My Saver" ] || fail "the file is still in its old place"
cmp -s "$addon" "$folder/My Saver" || fail "the file is not in the folder"
rm -f "$folder/My Saver"

# From its installed place: the about box, whose one button changes nothing.
for answer in Escape Return; do
    case="about, answered $answer"
    before=$(stat -c '%i %Y' "$folder/Whirlpane")
    launch "$folder/Whirlpane" 1 "$answer" "alert-about-$answer"
    [ "$(stat -c '%i %Y' "$folder/Whirlpane")" = "$before" ] || fail "the about box touched the file"
    [ "$(ls -A "$folder")" = "Whirlpane" ] || fail "the folder holds $(ls -A "$folder")"
done

[ "$failures" -eq 0 ] && echo "alerts on screen: ok"
exit "$failures"
