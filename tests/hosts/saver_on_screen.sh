#!/usr/bin/env bash
# The saver through the whirlpane command, full screen on a 1280 x 1024 X server of its own:
# the picture fills the 4:3 area with black bars above and below, and a moment later, while
# no picture is being drawn, the colours have moved on. The saver's window is the only one it
# maps, named for the application.
#   saver_on_screen.sh WHIRLPANE [--blanket]
set -euo pipefail
whirlpane=$1
shift
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    export WHIRLPANE_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$whirlpane" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# Pictures are drawn at once and then held for ten seconds; the palette cycles fast.
"$whirlpane" run --seconds 20 --drawing-speed 11 --drawing-gap 10 --cycle-speed 10 "$@" \
    >"$work/out.txt" 2>&1 &
pid=$!

# Wait for the first picture to be on screen.
for _ in $(seq 1 100); do
    sleep 0.1
    import -window root "$work/first.png" 2>/dev/null || continue
    lit=$(convert "$work/first.png" -crop 1280x960+0+32 +repage -format '%[fx:maxima>0.05]' info:)
    [ "$lit" = 1 ] && break
done
sleep 1
import -window root "$work/first.png"
sleep 0.5
import -window root "$work/second.png"
xwininfo -root -tree >"$work/tree.txt"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?

fail() {
    echo "FAIL: $*"
    cat "$work/out.txt"
    exit 1
}
# SIGTERM stops the saver and is raised again: the shell reports 128 + 15.
[ "$status" -eq 143 ] || fail "whirlpane ended with $status after SIGTERM, not 143"
for bar in 1280x32+0+0 1280x32+0+992; do
    max=$(convert "$work/first.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
    [ "$max" = 0 ] || fail "the bar $bar is not black ($max)"
done
lit=$(convert "$work/first.png" -crop 1280x960+0+32 +repage -fill white +opaque black \
    -format '%[fx:mean]' info:)
awk -v lit="$lit" 'BEGIN { exit !(lit > 0.5) }' || fail "only $lit of the 4:3 area shows the picture"
changed=$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)
awk -v n="${changed%% *}" 'BEGIN { exit !(n > 100000) }' || fail "only $changed pixels changed"
windows=$(grep -E '^ +0x[0-9a-f]+ "' "$work/tree.txt" || true)
[ "$windows" != "" ] && [ "$(echo "$windows" | wc -l)" -eq 1 ] \
    && echo "$windows" | grep -q '"Whirlpane": ("whirlpane" "whirlpane")  1280x1024+0+0' \
    || fail "the saver's windows are not the one named for the application: $windows"
echo "saver on screen: ok ($lit of the area lit, $changed pixels changed)"
