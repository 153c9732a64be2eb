#!/usr/bin/env bash
# The whirlpane command where fontconfig finds no font at all (a configuration with no font
# folders), on an X server of its own. The saver needs no text: in a window, into a recording
# and as a hack it runs as ever; as a hack with --fps it says once that there is no frame rate
# to show, and why. The settings panel would be three unnamed bars: `config` says why it
# cannot show it, and fails without opening a window or touching the store. The add-on run
# as a program would show blank buttons: its alert goes where it goes without a display, and
# says why.
#   no_fonts.sh WHIRLPANE ADDON
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
addon=$2
under_xvfb "-screen 0 1024x768x24" "$@"
make_home
export XDG_CACHE_HOME=$work/cache FONTCONFIG_FILE=$work/fonts.conf
cat >"$FONTCONFIG_FILE" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig></fontconfig>
EOF
if [ -n "$(fc-list 2>/dev/null)" ]; then
    echo "FAIL: fontconfig still finds fonts with an empty configuration"
    exit 1
fi
no_font="no font found through fontconfig (install fonts-dejavu-core)"

fail_goes_on=1
fail_where() { echo ": $case"; }
fail_report() { said "$work/err.txt"; }

# Share of a picture's pixels that are not black.

# While the command runs: waits for a window of that name (or the root window) to show the
# saver, more than half of it lit, and leaves "shown" in $work/seen when it does.
watch_for() {
    local name=$1 id
    for _ in $(seq 1 80); do
        [ -e "$work/ended" ] && return
        if [ "$name" = root ]; then
            id=root
        else
            id=$(xdotool search --name "$name" 2>/dev/null | head -n 1)
        fi
        if [ -n "$id" ] && import -window "$id" "$work/shot.png" 2>/dev/null \
            && awk -v l="$(lit_share "$work/shot.png" 2>/dev/null || echo 0)" 'BEGIN { exit !(l > 0.5) }'; then
            echo shown >"$work/seen"
            return
        fi
        sleep 0.1
    done
}

# name | arguments | the window to watch for the saver (root: the root window) | exit status |
# what it says on stderr besides the note that no settings are stored yet
cases=(
    "the saver in a window|run --window --seconds 4 --drawing-speed 11|^Whirlpane$|0|"
    "a recording|record $work/out.png --seconds 2 --drawing-speed 11||0|"
    "the hack with --fps|--root --fps --seconds 4 --drawing-speed 11|root|0|no frame rate shown: $no_font"
    "the settings panel|config --seconds 4|^Whirlpane Settings$|1|cannot show the settings panel: $no_font"
)

for row in "${cases[@]}"; do
    IFS='|' read -r case args window want says <<<"$row"
    rm -f "$work/ended" "$work/seen"
    [ -n "$window" ] && watch_for "$window" &
    # shellcheck disable=SC2086 # the arguments are words
    timeout -k 5 60 "$whirlpane" $args >/dev/null 2>"$work/err.txt"
    status=$?
    touch "$work/ended"
    wait

    [ "$status" -eq "$want" ] || fail "exit status $status, not $want"
    said=$(grep -v '^recorded [0-9]* frames\?$' "$work/err.txt")
    [ "$said" = "${says:+whirlpane: $says}" ] \
        || fail "did not say just this line: ${says:+whirlpane: $says}"
    if [ "$want" -eq 0 ] && [ -n "$window" ] && [ ! -e "$work/seen" ]; then
        fail "the saver was not seen on the screen"
    fi
    if [ "$want" -ne 0 ] && [ -e "$work/seen" ]; then
        fail "a window was shown"
    fi
    [ ! -e "$work/config/whirlpane/settings" ] || fail "the store was written"
done
case="the add-on run as a program"
rm -f "$work/ended" "$work/seen"
cp "$addon" "$work/Whirlpane"
watch_for "^Whirlpane$" &
timeout -k 5 30 "$work/Whirlpane" </dev/null >/dev/null 2>"$work/err.txt"
status=$?
touch "$work/ended"
wait
[ "$status" -eq 0 ] || fail "exit status $status, not 0"
grep -qF "(no window: $no_font; and no terminal to ask: answered \"Oh\")" "$work/err.txt" \
    || fail "did not say why it answered unasked"
[ -x "$work/Whirlpane" ] || fail "the add-on moved without being asked to"
[ ! -e "$work/seen" ] || fail "an alert window was shown"

# The recording holds the picture.
awk -v l="$(lit_share "$work/out.png" 2>/dev/null || echo 0)" 'BEGIN { exit !(l > 0.5) }' 2>/dev/null \
    || { case="a recording"; fail "$work/out.png is missing or dark"; }

[ "$failures" -eq 0 ] && echo "no fonts: ok ($((${#cases[@]} + 1)) cases)"
exit "$failures"
