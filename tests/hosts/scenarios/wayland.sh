#!/usr/bin/env bash
# The command and the add-on on a Wayland display with no X at all: a headless sway (wlroots'
# pixman renderer, no GPU, no Xwayland) run as an ordinary user made for the test. Full
# screen, a window, the settings panel, the add-on's alert and a recording, each looked at
# with grim; a window on a hidden workspace, whose threads sleep until it is shown again; a still picture in known colours read back exactly, full screen, in a window
# made taller and on a 1920 x 1080 output; no buffer attached again while the compositor
# holds it; a key from a virtual keyboard (wtype) ends the saver; swayidle, the idle host on
# Wayland, starts it after a second of idleness; and a compositor that goes ends it.
#   wayland.sh WHIRLPANE ADDON KNOWN_COLOURS_ADDON
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
addon=$2
known_addon=$3
# shellcheck source=../../support/sway.sh
. "$support/sway.sh"

need_sway grim swayidle wtype

make_work /tmp/whirlpane-wayland-XXXXXX
open_work_to_users
make_user wl-saver "$work/home"
user=$made_user
make_reachable "$work/bin" "$whirlpane" "$addon" "$known_addon"
whirlpane=${reachable[0]}
addon=${reachable[1]}
known_addon=${reachable[2]}

# Floating windows without borders: a 640 x 480 window lies centred, at 320,272.
floating_sway_conf

fail_report() { show_logs; }

start_sway "$user"

# wait_lit PID NAME AREA: until the first picture fills that area, for at most ten seconds,
# while the saver runs.
wait_lit() {
    for _ in $(seq 50); do
        sleep 0.2
        if ! kill -0 "$1" 2>/dev/null; then
            local status=0
            wait "$1" || status=$?
            fail "$2: the saver ended with status $status before it was seen"
        fi
        sway_shot lit 2>/dev/null || continue
        above "$(lit_share "$work/lit.png" "$3")" 0.5 && return 0
    done
    fail "$2: no picture in $3"
}
# no_gl PID NAME: nothing of GL or EGL is loaded into the process (the software path draws
# into shared-memory buffers of its own; SDL would otherwise bring up Mesa's EGL).
no_gl() {
    local loaded
    loaded=$(grep -oE '/[^ ]*lib(EGL|GL|GLX|vulkan)[^/ ]*\.so[^ ]*' "/proc/$1/maps" | sort -u || true)
    [ -z "$loaded" ] || fail "$2: GL is loaded: $loaded"
}
# The picture in AREA is lit, the BARS are black, and half a second later the colours have
# moved on, with no picture being drawn (each is drawn at once and held for ten seconds).
#   check_saver NAME PID AREA BAR...
check_saver() {
    local name=$1 pid=$2 area=$3 bar lit changed
    shift 3
    wait_lit "$pid" "$name" "$area"
    no_gl "$pid" "$name"
    sleep 0.5
    sway_shot "$name-1"
    sleep 0.5
    sway_shot "$name-2"
    for bar in "$@"; do
        [ "$(measure "$work/$name-1.png" "$bar" maxima)" = 0 ] || fail "$name: the bar $bar is not black"
    done
    lit=$(lit_share "$work/$name-1.png" "$area")
    above "$lit" 0.5 || fail "$name: only $lit of $area shows the picture"
    changed=$(compare -metric AE "$work/$name-1.png" "$work/$name-2.png" null: 2>&1 || true)
    above "${changed%% *}" 50000 || fail "$name: only $changed pixels changed"
    echo "$name: $lit of the picture lit, $changed pixels changed"
}
# end_with_key PID NAME: a key typed on a virtual keyboard ends the saver at once. wtype's
# keyboard is new to the seat: the key comes after SDL has had time to take it.
end_with_key() {
    as_wayland wtype -s 300 -k space
    local status=0
    for _ in $(seq 30); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && fail "$2: still running after a key"
    wait "$1" || status=$?
    [ "$status" -eq 0 ] || fail "$2: ended with status $status after a key"
}

# sway_alive STEP: sway is still there after that step.
sway_alive() {
    kill -0 "$sway_pid" 2>/dev/null && return 0
    local status=0
    wait "$sway_pid" || status=$?
        fail "sway ended with status $status after the $1"
}

saver=(--seconds 30 --drawing-speed 11 --drawing-gap 10 --cycle-speed 10)

# Full screen: the 4:3 picture over the whole output, black bars above and below.
"${wayland[@]}" "$whirlpane" run "${saver[@]}" >"$work/full.log" 2>&1 &
pid=$!
check_saver "full screen" "$pid" 1280x960+0+32 1280x32+0+0 1280x32+0+992
end_with_key "$pid" "full screen"
sway_alive "full screen"

# The same through the Blanket entry points, in a window of its own.
"${wayland[@]}" "$whirlpane" run --window --blanket "${saver[@]}" >"$work/window.log" 2>&1 &
pid=$!
check_saver "window" "$pid" 640x480+320+272
end_with_key "$pid" "window"
sway_alive "window"

# Out of sight, on a workspace left for another: the compositor asks for no frames, and the
# module's threads (drawing and cycling the colours) sleep until it asks again, the UI thread
# on the compositor's connection; then the colours move on at once.
# worker_switches PID [ALL]: how often the module's threads (or all of the process's) have
# been switched to so far.
worker_switches() {
    local task total=0 switches
    for task in /proc/"$1"/task/*; do
        [ -n "${2:-}" ] || [ "$(cat "$task/comm" 2>/dev/null)" = "cycle colors" ] || continue
        switches=$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$task/status" 2>/dev/null || echo 0)
        total=$((total + switches))
    done
    echo "$total"
}
ipc=$(ls "$work"/run/sway-ipc.*.sock)
sway_says() { as_wayland SWAYSOCK="$ipc" swaymsg "$@" >/dev/null || fail "swaymsg $* failed"; }
"${wayland[@]}" "$whirlpane" run --window "${saver[@]}" >"$work/hidden.log" 2>&1 &
pid=$!
wait_lit "$pid" "hidden" 640x480+320+272
shown=$(worker_switches "$pid")
sleep 1
shown=$(($(worker_switches "$pid") - shown))
sway_says workspace 2
sleep 1.5
hidden=$(worker_switches "$pid")
all=$(worker_switches "$pid" all)
sleep 2
hidden=$(($(worker_switches "$pid") - hidden))
all=$(($(worker_switches "$pid" all) - all))
# Shown, the two threads wake some 470 times a second at these speeds.
[ "$all" -le 4 ] || fail "hidden: the process woke $all times in 2 s out of sight, the module's threads $hidden ($shown in 1 s shown)"
sway_says workspace 1
sleep 0.5
sway_shot hidden-1
sleep 0.5
sway_shot hidden-2
changed=$(compare -metric AE "$work/hidden-1.png" "$work/hidden-2.png" null: 2>&1 || true)
above "${changed%% *}" 50000 || fail "hidden: shown again, only $changed pixels changed"
echo "hidden: the module's threads woke $hidden times in 2 s out of sight ($all for the whole process), $shown in 1 s shown"
end_with_key "$pid" "hidden"
sway_alive "hidden workspace"

# The settings panel, closed by itself: its grey is on screen, and the store is written.
"${wayland[@]}" "$whirlpane" config --seconds 3 >"$work/config.log" 2>&1 &
pid=$!
sleep 1.5
sway_shot config
no_gl "$pid" config
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "config ended with status $status"
# panel_share PICTURE: the share of the screen in the panels' grey.
panel_share() {
    convert "$work/$1.png" -fill white -opaque '#d8d8d8' -fill black +opaque white \
        -format '%[fx:mean]' info:
}
panel=$(panel_share config)
above "$panel" 0.03 || fail "config: no panel on screen ($panel of the screen is its grey)"

# Its preview: no window to embed here, so the saver runs in a process of its own that sends
# its frames to the settings window. The 650 x 290 window lies centred at 315,367, its
# preview area 320 x 240 at 320,10 in it.
preview_area=320x240+635+377
# previews_of PID: the preview processes of that settings window.
previews_of() { pgrep -P "$1" -f -- '--preview-fd' || true; }
# option_of PID OPTION: the value after OPTION on that process's command line.
option_of() { tr '\0' '\n' <"/proc/$1/cmdline" | grep -A1 -x -- "$2" | tail -n 1; }
# one_preview PID: waits for that settings window's one preview, and prints its pid.
one_preview() {
    local found
    for _ in $(seq 50); do
        found=$(previews_of "$1")
        [ -n "$found" ] && [ "$(wc -w <<<"$found")" -eq 1 ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
# gone PID: that process ends within three seconds.
gone() {
    for _ in $(seq 30); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
"${wayland[@]}" "$whirlpane" config >"$work/preview.log" 2>&1 &
config_pid=$!
preview=$(one_preview "$config_pid") || fail "config: no preview process"
lit=0
for _ in $(seq 50); do
    sleep 0.2
    sway_shot preview-1 2>/dev/null || continue
    lit=$(lit_share "$work/preview-1.png" "$preview_area")
    above "$lit" 0.05 && break
done
above "$lit" 0.05 || fail "config: the preview area stays dark ($lit of it lit)"
sleep 0.5
sway_shot preview-2
changed=$(compare -metric AE -extract "$preview_area" "$work/preview-1.png" "$work/preview-2.png" \
    null: 2>&1 || true)
above "${changed%% *}" 500 || fail "config: the preview does not move (only $changed pixels changed)"
panel=$(panel_share preview-2)
above "$panel" 0.03 || fail "config: no panel beside the preview"
echo "preview: $lit of it lit, $changed pixels changed"

# A slider moved with the keyboard and let go: the preview starts again with its new value.
before=$(option_of "$preview" --cycle-speed)
as_wayland wtype -s 300 -k Tab -s 100 -k Right
restarted=
for _ in $(seq 50); do
    now=$(previews_of "$config_pid")
    if [ -n "$now" ] && [ "$now" != "$preview" ] && [ "$(wc -w <<<"$now")" -eq 1 ]; then
        restarted=$now
        break
    fi
    sleep 0.1
done
[ -n "$restarted" ] || fail "config: the preview did not restart when the slider was let go"
after=$(option_of "$restarted" --cycle-speed)
[ "$after" -eq $((before + 1)) ] \
    || fail "config: the preview restarted with cycle speed $after, not $((before + 1))"
gone "$preview" || fail "config: the preview before the slider moved runs on"

# Escape closes the window, and the preview goes with it.
as_wayland wtype -s 100 -k Escape
gone "$config_pid" || fail "config: Escape did not close the window"
status=0
wait "$config_pid" || status=$?
[ "$status" -eq 0 ] || fail "config ended with status $status after Escape"
gone "$restarted" || fail "config: the preview runs on after the window closed"

# Killed, the settings window still takes its preview with it.
"${wayland[@]}" "$whirlpane" config >"$work/killed.log" 2>&1 &
config_pid=$!
preview=$(one_preview "$config_pid") || fail "config: no preview in the window to be killed"
sleep 0.5
kill -KILL "$config_pid"
wait "$config_pid" 2>/dev/null || true
gone "$preview" || fail "config: the preview runs on after the window was killed"
sway_alive "settings"

# The add-on's alert, in a window (no terminal to ask on), answered with Escape: "Oh".
cp "$addon" "$work/home/Whirlpane"
chown "$user:$user" "$work/home/Whirlpane"
"${wayland[@]}" "$work/home/Whirlpane" </dev/null >"$work/alert.log" 2>&1 &
pid=$!
sleep 1.5
sway_shot alert
as_wayland wtype -s 300 -k Escape
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the alert ended with status $status"
grep -q 'no window' "$work/alert.log" && fail "the alert found no window"
panel=$(panel_share alert)
above "$panel" 0.01 || fail "the alert is not on screen ($panel of the screen is its grey)"
[ -f "$work/home/Whirlpane" ] || fail "Escape moved the add-on"
sway_alive "alert"

# A recording needs no display, and looks for none.
as_wayland "$whirlpane" record "$work/home/still.png" --seconds 1 >"$work/record.log" 2>&1 \
    || fail "the recording failed"
[ -s "$work/home/still.png" ] || fail "the recording wrote nothing"

# swayidle starts the saver after a second of idleness; a key ends it, and swayidle goes on.
"${wayland[@]}" swayidle -w timeout 1 "$whirlpane run ${saver[*]}" >"$work/swayidle.log" 2>&1 &
idle_pid=$!
pid=
for _ in $(seq 50); do
    pid=$(pgrep -u "$user" -x whirlpane || true)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || fail "swayidle did not start the saver"
check_saver "swayidle" "$pid" 1280x960+0+32 1280x32+0+0 1280x32+0+992
as_wayland wtype -s 300 -k space
ends_within "$pid" 30 || fail "swayidle: the saver runs on after a key"
# The next second of idleness starts it again.
again=
# The newest saver other than the first: that one may still be ending (a sanitizer's exit is
# slow), and pgrep would list both.
for _ in $(seq 50); do
    again=$(pgrep -n -u "$user" -x whirlpane || true)
    [ -n "$again" ] && [ "$again" != "$pid" ] && break
    again=
    sleep 0.1
done
[ -n "$again" ] || fail "swayidle did not start the saver again"
# Shown before it is stopped: sway 1.7 may crash when a client goes while its window maps.
wait_lit "$again" "swayidle, again" 1280x960+0+32
kill "$idle_pid" "$again"
wait "$idle_pid" 2>/dev/null || true
for _ in $(seq 30); do
    pgrep -u "$user" -x whirlpane >/dev/null || break
    sleep 0.1
done
sway_alive "swayidle"

# The compositor reads a window's buffer for as long as it holds it: no buffer is attached
# again before the compositor has released it (and so none drawn into while it is held).
# Seen in libwayland's own log of the saver's requests and events, on the surface that shows
# the most frames; libwayland writes an object's id after "@" up to 1.21 and after "#" since.
"${wayland[@]}" WAYLAND_DEBUG=client "$whirlpane" run --seconds 3 --drawing-speed 11 \
    --drawing-gap 10 --cycle-speed 10 >/dev/null 2>"$work/protocol.txt" || true
held=$(awk '
    match($0, /-> wl_surface[@#][0-9]+\.attach\(wl_buffer[@#][0-9]+/) {
        split(substr($0, RSTART + 3, RLENGTH - 3), part, /[@#.(]/)
        surface = part[2]; buffer = part[5]
        attaches[surface]++
        if (buffer in held && held[buffer]) reused[surface]++
        held[buffer] = 1
        next
    }
    match($0, /wl_buffer[@#][0-9]+\.(release|destroy)\(/) {
        split(substr($0, RSTART, RLENGTH), part, /[@#.]/)
        held[part[2]] = 0
    }
    END {
        for (surface in attaches) if (attaches[surface] > most) { most = attaches[surface]; main = surface }
        printf "%d %d\n", most, reused[main] + 0
    }' "$work/protocol.txt")
read -r attached reused <<<"$held"
[ "$attached" -ge 20 ] || fail "the saver showed only $attached frames in 3 seconds"
[ "$reused" -eq 0 ] || fail "$reused of $attached frames went into a buffer the compositor still held"
echo "buffers: $attached frames shown, none into a buffer still held"

# A still picture in known colours (an add-on of the test's own), read back exactly: full
# screen; in a window whose height alone changes (the buffers of the old height must go);
# and full screen on a 1920 x 1080 output, where a row of the window's buffer is longer
# than a row of the picture drawn into it.
sway_ipc() { as_wayland swaymsg -s "$(ls "$work"/run/sway-ipc.*.sock | head -n 1)" "$@"; }
# known_probes X Y W H: "X,Y,R,G,B" points of the known picture fitted, 4:3, into that area,
# one in the middle of each region, and the middle of each bar where there are bars.
known_probes() {
    awk -v X="$1" -v Y="$2" -v W="$3" -v H="$4" 'BEGIN {
        if (W * 3 > H * 4) { h = H; w = int(H * 4 / 3) } else { w = W; h = int(W * 3 / 4) }
        x = X + int((W - w) / 2); y = Y + int((H - h) / 2)
        split("32 24 250 180 100|160 240 200 120 40|480 240 30 90 220", regions, "|")
        for (i = 1; i <= 3; i++) {
            split(regions[i], r, " ")
            printf "%d,%d,%d,%d,%d\n", x + int(r[1] * w / 640), y + int(r[2] * h / 480), r[3], r[4], r[5]
        }
        if (x > X) printf "%d,%d,0,0,0\n%d,%d,0,0,0\n", X + int((x - X) / 2), Y + int(H / 2), x + w + int((x - X) / 2), Y + int(H / 2)
        if (y > Y) printf "%d,%d,0,0,0\n%d,%d,0,0,0\n", X + int(W / 2), Y + int((y - Y) / 2), X + int(W / 2), y + h + int((y - Y) / 2)
    }'
}
# check_known NAME PID X Y W H: within ten seconds the area shows the known picture, each
# probe in exactly its colour.
check_known() {
    local name=$1 pid=$2 wrong="no screenshot"
    shift 2
    for _ in $(seq 50); do
        sleep 0.2
        kill -0 "$pid" 2>/dev/null || fail "$name: the saver ended"
        sway_shot known 2>/dev/null || continue
        wrong=""
        for probe in $(known_probes "$@"); do
            IFS=, read -r x y r g b <<<"$probe"
            local seen
            seen=$(convert "$work/known.png" -crop "1x1+$x+$y" +repage -depth 8 \
                -format '%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)]' info:)
            [ "$seen" = "$r,$g,$b" ] || { wrong="at ($x, $y) ($seen), not ($r,$g,$b)"; break; }
        done
        [ -z "$wrong" ] && { echo "$name: the known colours in place"; return 0; }
    done
    fail "$name: $wrong"
}
known=("${wayland[@]}" "$whirlpane" run --addon "$known_addon" --seconds 30)

"${known[@]}" >"$work/known-full.log" 2>&1 &
pid=$!
check_known "known colours, full screen" "$pid" 0 0 1280 1024
kill "$pid"; wait "$pid" 2>/dev/null || true

"${known[@]}" --window >"$work/known-window.log" 2>&1 &
pid=$!
check_known "known colours, a window" "$pid" 320 272 640 480
sway_ipc '[app_id="whirlpane"] resize set height 700 px' >/dev/null \
    || fail "sway did not resize the window"
rect=
for _ in $(seq 30); do
    rect=$(sway_ipc -t get_tree | jq -r '.. | objects | select(.app_id? == "whirlpane") | .rect
        | "\(.x) \(.y) \(.width) \(.height)"' | head -n 1)
    [[ "$rect" == *" 700" ]] && break
    sleep 0.1
done
[[ "$rect" == *" 640 700" ]] || fail "the window is $rect after a resize to 640 x 700"
# shellcheck disable=SC2086
check_known "known colours, a window made taller" "$pid" $rect
kill "$pid"; wait "$pid" 2>/dev/null || true

sway_ipc output HEADLESS-1 resolution 1920x1080 >/dev/null || fail "sway kept its output's size"
"${known[@]}" >"$work/known-wide.log" 2>&1 &
pid=$!
check_known "known colours, full screen on 1920 x 1080" "$pid" 0 0 1920 1080
kill "$pid"; wait "$pid" 2>/dev/null || true
sway_ipc output HEADLESS-1 resolution 1280x1024 >/dev/null
sway_alive "known colours"

# Out of sight the compositor asks for no frame, and none is presented: a window moved to
# another workspace is painted no more until it comes back, and then at once again. The
# output runs at 60 frames a second, the saver's own pace beside it.
start=$(date +%s.%N)
"${wayland[@]}" WHIRLPANE_PRESENT_TIMING=1 "$whirlpane" run --window "${saver[@]}" \
    >"$work/hidden.log" 2>&1 &
pid=$!
wait_lit "$pid" "out of sight" 640x480+320+272
sway_ipc "[pid=$pid] move to workspace 2" >/dev/null
hidden=$(date +%s.%N)
sleep 3
sway_ipc "[pid=$pid] move to workspace 1" "; workspace 1" >/dev/null
sleep 0.5
sway_shot back-1
sleep 0.5
sway_shot back-2
changed=$(compare -metric AE -extract 640x480+320+272 "$work/back-1.png" "$work/back-2.png" \
    null: 2>&1 || true)
above "${changed%% *}" 50000 || fail "out of sight: back in sight, only $changed pixels changed"
kill -TERM "$pid"
wait "$pid" || true
frames=$(sed -n 's/^present timing: .*: \([0-9]*\) frames, .*/\1/p' "$work/hidden.log")
[ -n "$frames" ] || fail "out of sight: no present timing"
# In sight some (hidden - start) + 1 s, at 60 frames a second at most; three seconds out of it.
most=$(awk -v s="$start" -v h="$hidden" 'BEGIN { printf "%d", 60 * (h - s + 1) + 30 }')
[ "$frames" -le "$most" ] || fail "out of sight: $frames frames presented, more than the $most of the time in sight"
echo "out of sight: $frames frames presented (at most $most in sight)"
sway_alive "out of sight"

# The compositor gone under a running saver: it says so and ends, as when X goes.
"${wayland[@]}" "$whirlpane" run "${saver[@]}" >"$work/lost.log" 2>&1 &
pid=$!
wait_lit "$pid" "lost compositor" 1280x960+0+32
kill "$sway_pid"
wait "$sway_pid" 2>/dev/null || true
ends_within "$pid" 30 || fail "the saver runs on without its compositor"
status=0
wait "$pid" || status=$?
[ "$status" -eq 1 ] || fail "without its compositor the saver ended with status $status, not 1"
grep -q '^whirlpane: lost the Wayland display "wayland-1"' "$work/lost.log" \
    || fail "the saver did not say that the compositor went"
echo "wayland: ok"
