#!/usr/bin/env bash
# The saver on Wayland against the same saver on X, on screens of one size and rate: a
# headless sway (wlroots' pixman renderer, no GPU) and an Xvfb, both 1280 x 1024 at 30 frames
# a second, in a 640 x 480 window and full screen, taking turns. For each: peak resident
# memory (VmHWM), the saver's threads' time on a CPU over SECONDS after a second to settle
# (the display server's own left out), the frames it presented, and whether Mesa's EGL is
# mapped. Targets: on Wayland at most 8 MiB above X, and at most 1.2 times X's CPU. sway
# refuses root, so both run as an ordinary user made for the run, who must be able to read
# the build; without root it is skipped. No figure fails the run.
#   wayland_against_x.sh WHIRLPANE [SECONDS]
set -euo pipefail
whirlpane=$1
seconds=${2:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../saver_runs.sh
. "$here/saver_runs.sh"
# shellcheck source=../../tests/support/lib.sh
. "$here/../tests/support/lib.sh"
# shellcheck source=../../tests/support/sway.sh
. "$support/sway.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "Wayland against X: skipped, it needs root to make an ordinary user for sway"
    exit 0
fi
for program in sway grim Xvfb; do
    command -v "$program" >/dev/null || { echo "Wayland against X: $program is not installed" >&2; exit 1; }
done

make_work /tmp/whirlpane-wayland-bench-XXXXXX
open_work_to_users
on_exit 'wait 2>/dev/null'
stop_at_exit x_pid
make_user wl-bench "$work/home" >/dev/null
user=$made_user
# A build in a folder of its own (a clone in root's home) is copied where the user reaches it.
make_reachable "$work/bin" "$whirlpane"
whirlpane=${reachable[0]}

cat >"$work/sway.conf" <<'CONFIG'
output HEADLESS-1 mode 1280x1024@30Hz position 0 0
xwayland disable
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
CONFIG
fail_report() { show_logs; }
start_sway "$user"
as_user=("${as_user_env[@]}" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data")
if ! "${as_user[@]}" test -r "$whirlpane" -a -x "$whirlpane"; then
    echo "Wayland against X: $user cannot run $whirlpane (a build in a folder of its own?)" >&2
    exit 1
fi
"${as_user[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/x.display" \
    >"$work/x.log" 2>&1 &
x_pid=$!
for _ in $(seq 100); do
    [ -s "$work/x.display" ] && break
    sleep 0.1
done
[ -s "$work/x.display" ] || { echo "Wayland against X: Xvfb did not start" >&2; cat "$work/x.log" >&2; exit 1; }
x_display=:$(tr -dc '0-9' <"$work/x.display")

# measure DISPLAY_KIND MODE: leaves "peak_kB cpu_percent frames egl" in $work/use.
measure() {
    local kind=$1 mode=$2 where=()
    if [ "$kind" = wayland ]; then where=(WAYLAND_DISPLAY=wayland-1); else where=(DISPLAY="$x_display"); fi
    local options=(run --seconds "$((seconds + 10))")
    [ "$mode" = window ] && options+=(--window)
    "${as_user[@]}" "${where[@]}" WHIRLPANE_PRESENT_TIMING=1 "$whirlpane" "${options[@]}" \
        2>"$work/saver.log" &
    pid=$!
    sleep 1
    thread_times "$pid" >"$work/before"
    local begin end
    begin=$(date +%s.%N)
    sleep "$seconds"
    end=$(date +%s.%N)
    thread_times "$pid" >"$work/after"
    local peak egl=no
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    grep -q 'libEGL' "/proc/$pid/maps" 2>/dev/null && egl=yes
    stop_run
    local frames
    read -r frames _ <<<"$(timing_of "$work/saver.log")"
    awk 'NR == FNR { before[$1] = $2; next } { ran += $2 - before[$1] }
        END { printf "%.3f\n", 100 * ran / 1e9 / (e - s) }' s="$begin" e="$end" \
        "$work/before" "$work/after" >"$work/cpu"
    echo "${peak:-0} $(cat "$work/cpu") ${frames:-0} $egl" >"$work/use"
}

echo "The saver on Wayland (headless sway, pixman) against X (Xvfb), both 1280 x 1024 at 30 frames"
echo "a second, taking turns: peak resident memory, the saver's CPU over $seconds s (the display"
echo "server's left out), frames presented in the whole run, Mesa's EGL mapped."
echo "Targets: Wayland's peak at most 8 MiB above X's, its CPU at most 1.2 times X's."
for mode in window full; do
    measure x "$mode"
    read -r xPeak xCpu xFrames xEgl <"$work/use"
    measure wayland "$mode"
    read -r wPeak wCpu wFrames wEgl <"$work/use"
    awk -v mode="$mode" -v xp="$xPeak" -v xc="$xCpu" -v xf="$xFrames" -v xe="$xEgl" \
        -v wp="$wPeak" -v wc="$wCpu" -v wf="$wFrames" -v we="$wEgl" 'BEGIN {
        where = mode == "window" ? "640 x 480 window" : "full screen"
        over = (wp - xp) / 1024
        ratio = xc > 0 ? wc / xc : 0
        printf "%-17s X: peak %.1f MiB, CPU %.2f %%, %d frames, EGL %s\n", where, xp / 1024, xc, xf, xe
        printf "%-17s Wayland: peak %.1f MiB, CPU %.2f %%, %d frames, EGL %s\n", "", wp / 1024, wc, wf, we
        printf "%-17s peak %+.1f MiB (target at most +8): %s; CPU ratio %.2f (target at most 1.2): %s\n",
            "", over, over <= 8 ? "met" : "OVER TARGET", ratio, ratio <= 1.2 ? "met" : "OVER TARGET"
    }'
done
