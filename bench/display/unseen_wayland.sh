#!/usr/bin/env bash
# What the saver costs on Wayland while it cannot be seen, against a process that only sleeps,
# side by side over the same SECONDS (30 by default): a window on a headless sway (wlroots'
# pixman renderer) left on a workspace of its own for another, where the compositor asks it
# for no frames; and, for scale, one in sight on a second output of the same sway.
# CPU as a share of one core and wake-ups a second, every thread of the process together.
# Target: at most 0.05 % of a core and 2 wake-ups a second, as on X (unseen.sh). Then the time
# from the workspace's coming back to the colours moving on the screen again (target 100 ms),
# seen by screenshots, so no finer than the time one takes. sway refuses root, so the saver
# runs as an ordinary user made for the run; without root it is skipped. No figure fails the
# run; only a saver that is not seen does.
#   unseen_wayland.sh WHIRLPANE [SECONDS]
set -euo pipefail
whirlpane=$1
seconds=${2:-30}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] && [ "$seconds" -le 600 ] \
    || { echo "unseen_wayland.sh: SECONDS is a whole number from 1 to 600, not '$seconds'" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../saver_runs.sh
. "$here/saver_runs.sh"
# shellcheck source=../../tests/support/lib.sh
. "$here/../tests/support/lib.sh"
# shellcheck source=../../tests/support/sway.sh
. "$support/sway.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "The saver out of sight on Wayland: skipped, it needs root to make an ordinary user for sway"
    exit 0
fi
for program in sway swaymsg grim compare; do
    command -v "$program" >/dev/null || { echo "The saver out of sight on Wayland: $program is not installed" >&2; exit 1; }
done

make_work /tmp/whirlpane-unseen-wayland-XXXXXX
open_work_to_users
hidden_pid=
shown_pid=
sleeper=
stop_at_exit hidden_pid shown_pid sleeper
make_user wl-unseen "$work/home" >/dev/null
user=$made_user
make_reachable "$work/bin" "$whirlpane"
whirlpane=${reachable[0]}

# Two outputs: the hidden saver's workspace leaves the first, the shown one stays on the second.
cat >"$work/sway.conf" <<'CONFIG'
output HEADLESS-1 mode 1280x1024@30Hz position 0 0
xwayland disable
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
CONFIG
fail_report() { show_logs; }
start_sway "$user"
ipc=$(ls "$work"/run/sway-ipc.*.sock)
sway_says() { as_wayland swaymsg -s "$ipc" "$@" >/dev/null || fail "swaymsg $* failed"; }
sway_says create_output
sway_says output HEADLESS-2 mode 1280x1024@30Hz position 1280 0

# moving NAME AREA: two screenshots half a second apart differ in AREA.
moving() {
    sway_shot "$1-1" && sleep 0.5 && sway_shot "$1-2" || return 1
    local changed shot
    for shot in 1 2; do
        convert "$work/$1-$shot.png" -crop "$2" +repage -alpha off "$work/$1-$shot-area.png"
    done
    changed=$(compare -metric AE "$work/$1-1-area.png" "$work/$1-2-area.png" null: 2>&1 || true)
    above "${changed%% *}" 1000
}

sway_says focus output HEADLESS-1
"${wayland[@]}" "$whirlpane" run --window --seconds $((seconds + 40)) >"$work/hidden.log" 2>&1 &
hidden_pid=$!
wait_for "the saver on the first output" moving hidden 640x480+320+272
sway_says focus output HEADLESS-2
"${wayland[@]}" "$whirlpane" run --window --seconds $((seconds + 40)) >"$work/shown.log" 2>&1 &
shown_pid=$!
wait_for "the saver on the second output" moving shown 640x480+1600+272
# The first output shows workspace 3 from now on: nothing of the first saver is seen.
sway_says focus output HEADLESS-1
sway_says workspace 3
sleep 1
sleep $((seconds + 30)) &
sleeper=$!

declare -A before after
for who in shown hidden sleeper; do
    pid=$([ "$who" = sleeper ] && echo "$sleeper" || eval echo "\$${who}_pid")
    before[$who]=$(costs "$pid")
done
sleep "$seconds"
for who in shown hidden sleeper; do
    pid=$([ "$who" = sleeper ] && echo "$sleeper" || eval echo "\$${who}_pid")
    after[$who]=$(costs "$pid")
done
echo "The saver out of sight on Wayland (a hidden sway workspace) against a process that only"
echo "sleeps, side by side over $seconds s; every thread of the process. Target: at most 0.05 %"
echo "of a core and 2 wake-ups a second."
for who in shown hidden sleeper; do
    unseen_row "$who" "${before[$who]}" "${after[$who]}" "$seconds"
done

# Back in sight: the workspace comes back with the last picture drawn, and screenshots are
# taken one after another until the colours differ from the one before.
# Only the window's area, which grim reads fastest.
area_of() {
    as_wayland grim -g "320,272 640x480" "$work/home/$1.png" \
        && convert "$work/home/$1.png" -alpha off "$work/$1-area.png"
}
start=$(date +%s%N)
sway_says workspace 1
area_of back-0
changed=0
for shot in $(seq 1 50); do
    shot_start=$(date +%s%N)
    area_of "back-$shot"
    shot_ms=$(( ($(date +%s%N) - shot_start) / 1000000 ))
    changed=$(compare -metric AE "$work/back-$((shot - 1))-area.png" "$work/back-$shot-area.png" null: 2>&1 || true)
    above "${changed%% *}" 1000 && break
done
above "${changed%% *}" 1000 || fail "the saver did not come back"
end=$(date +%s%N)
awk -v ms=$(( (end - start) / 1000000 - shot_ms )) -v shot="$shot_ms" 'BEGIN {
    printf "Shown again: the colours moving within %d ms (one screenshot takes %d ms; target 100): %s\n",
        ms, shot, ms <= 100 ? "met" : "NOT MET" }'
