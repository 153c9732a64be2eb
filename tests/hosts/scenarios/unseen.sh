#!/usr/bin/env bash
# While the saver cannot be seen, its threads sleep without waking and nothing is drawn;
# shown again, the picture is back whole and the colours go on moving. One row per way of
# being out of sight: full screen covered by another window, full screen unmapped, a window
# iconified by openbox, and someone else's window (XScreenSaver's) covered.
#   unseen.sh WHIRLPANE X_WINDOW
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
x_window=$2
under_xvfb "-screen 0 1024x768x24" "$@"

make_home
stop_at_exit pid manager
fail_where() { echo ": $row"; }
fail_report() { cat "$work/out.txt"; }

# Every time the saver's own threads have woken, in all: the main thread, the UI thread and
# the module's. A sanitizer's runtime keeps a thread of its own that wakes by the clock.
wake_ups() {
    local task total=0 count name
    for task in /proc/"$pid"/task/*; do
        read -r name <"$task/comm" 2>/dev/null || continue
        [ "${task##*/}" = "$pid" ] || [ "$name" = ui ] || [ "$name" = "cycle colors" ] || continue
        count=$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$task/status" 2>/dev/null || echo 0)
        total=$((total + count))
    done
    echo "$total"
}
# lit_share AREA: the share of the area's pixels on screen that show the picture: neither
# black nor the white of an x-window that the saver has not drawn in yet.
lit_share() {
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "$1" +repage -fill black -opaque white -fill white \
        +opaque black -format '%[fx:mean]' info:
}
wait_lit() {
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || fail "the saver ended"
        awk -v s="$(lit_share "$1")" 'BEGIN { exit !(s > 0.5) }' && return 0
        sleep 0.1
    done
    fail "no picture in $1"
}
# A window of someone else's: starts x-window in the background, fed through a FIFO, its id
# in ${NAME}_id. `tell NAME COMMAND` hands it a line and waits until it has been done.
declare -A feeds
other_window() {
    local name=$1 fd
    shift
    mkfifo "$work/$name.in"
    "$x_window" "$@" <"$work/$name.in" >"$work/$name.out" &
    exec {fd}>"$work/$name.in"
    feeds[$name]=$fd
    answered "$name" 1
    printf -v "${name}_id" '%s' "$(head -n 1 "$work/$name.out")"
}
answered() { # NAME LINES: until x-window has written that many lines
    for _ in $(seq 1 100); do
        [ "$(wc -l <"$work/$1.out")" -ge "$2" ] && return 0
        sleep 0.05
    done
    fail "x-window $1 did not answer"
}
tell() {
    local lines
    lines=$(wc -l <"$work/$1.out")
    echo "$2" >&"${feeds[$1]}"
    answered "$1" $((lines + 1))
}

# check_row NAME AREA HIDE SHOW: the saver's picture in AREA; after HIDE the saver's threads
# sleep through a second (but for an event or two that X may send the window); after SHOW
# the picture is back and its colours move.
check_row() {
    row=$1
    local area=$2 before after
    wait_lit "$area"
    eval "$3"
    sleep 0.3
    before=$(wake_ups)
    sleep 1
    after=$(wake_ups)
    [ "$after" -le $((before + 2)) ] || fail "the saver woke $((after - before)) times while out of sight"
    eval "$4"
    wait_lit "$area"
    import -window root "$work/one.png"
    sleep 0.3
    import -window root "$work/two.png"
    changed=$(compare -metric AE -extract "$area" "$work/one.png" "$work/two.png" null: 2>&1 || true)
    awk -v n="${changed%% *}" 'BEGIN { exit !(n > 20000) }' \
        || fail "the colours did not go on moving: only $changed pixels changed"
    kill -TERM "$pid"
    wait "$pid" || true
    pid=
    echo "$row: asleep while out of sight, back when shown"
}
run_saver() {
    "$whirlpane" run "$@" --seconds 30 --drawing-speed 11 --drawing-gap 10 --cycle-speed 10 \
        >"$work/out.txt" 2>&1 &
    pid=$!
}
saver_window() { xdotool search --sync --onlyvisible --classname whirlpane | head -n 1; }

run_saver
other_window cover 1024 768
tell cover unmap
check_row "full screen covered" 1024x768+0+0 'tell cover "move 0 0"; tell cover map; tell cover raise' 'tell cover unmap'

run_saver
check_row "full screen unmapped" 1024x768+0+0 \
    'window=$(saver_window); xdotool windowunmap "$window"' 'xdotool windowmap "$window"'

openbox >"$work/openbox.txt" 2>&1 &
manager=$!
for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
run_saver --window
window=$(saver_window)
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
position=$(xdotool getwindowgeometry "$window" | awk '/Position/ { print $2 }' | tr , +)
check_row "window iconified" "$geometry+$position" \
    'xdotool windowminimize "$window"' 'xdotool windowactivate "$window"'
kill "$manager"
wait "$manager" 2>/dev/null || true
manager=

other_window host 1024 768
tell host "move 0 0"
"$whirlpane" --window-id "$host_id" >"$work/out.txt" 2>&1 &
pid=$!
tell cover "move 0 0"
check_row "someone else's window covered" 1024x768+0+0 'tell cover map; tell cover raise' \
    'tell cover unmap'
# The x-windows end when the script's end closes their FIFOs.
