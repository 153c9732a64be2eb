#!/usr/bin/env bash
# The settings window's live preview on Wayland against the same on X: `whirlpane config`, the
# panel with the saver running beside it in a process of its own, on a headless sway
# (wlroots' pixman renderer, no GPU) and on an Xvfb, both 1280 x 1024 at 30 frames a second,
# one after the other. On X the preview's process draws into a window embedded in the
# settings window; on Wayland, which has no such windows, it sends its frames to the settings
# window, which draws them.
#
# For each: the threads' time on a CPU of every process of the preview, the settings window's
# own and its children's, over SECONDS once the preview is seen moving and a second more has
# passed; the display server's beside it, left out of the ratio. The preview is checked to be
# moving on the screen again after the measurement (two screenshots differ), so that a
# preview that stopped is not measured as a cheap one.
#
# The baseline is the same settings window on X. Target: on Wayland at most 1.2 times X's
# CPU, as for the saver itself. sway refuses root, so both run as an ordinary user made for
# the run; without root it is skipped. No figure fails the run; only a preview that does not
# start or does not move does.
#   preview_wayland_against_x.sh WHIRLPANE [SECONDS]
set -euo pipefail
whirlpane=$1
seconds=${2:-10}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] && [ "$seconds" -le 600 ] \
    || { echo "preview_wayland_against_x.sh: SECONDS is a whole number from 1 to 600, not '$seconds'" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../saver_runs.sh
. "$here/saver_runs.sh"
# shellcheck source=../../tests/support/lib.sh
. "$here/../tests/support/lib.sh"
# shellcheck source=../../tests/support/sway.sh
. "$support/sway.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "The preview on Wayland against X: skipped, it needs root to make an ordinary user for sway"
    exit 0
fi
for program in sway Xvfb xauth mcookie grim import compare patchelf; do
    command -v "$program" >/dev/null || { echo "The preview on Wayland against X: $program is not installed" >&2; exit 1; }
done

make_work /tmp/whirlpane-preview-bench-XXXXXX
open_work_to_users
on_exit 'wait 2>/dev/null'
stop_at_exit x_pid
make_user wl-preview "$work/home" >/dev/null
user=$made_user
# A tree in a folder closed to others (a clone in root's home) is copied where the user reaches it.
mkdir -m 755 "$work/bin"
make_reachable "$work/bin" "$whirlpane"
whirlpane=${reachable[0]}
cp -- "$support/with_xvfb.sh" "$work/bin/with_xvfb.sh"
chmod 755 "$work/bin/with_xvfb.sh"
cat >"$work/sway.conf" <<'CONFIG'
output HEADLESS-1 mode 1280x1024@30Hz position 0 0
xwayland disable
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
CONFIG
fail_report() { show_logs; }
start_sway "$user"
as_user=("${as_user_env[@]}" TMPDIR="$work/home" XDG_CONFIG_HOME="$work/home/config"
    XDG_DATA_HOME="$work/home/data")
# The X server with a cookie of its own; its display and cookie file are told through a file.
"${as_user[@]}" "$work/bin/with_xvfb.sh" -s "-screen 0 1280x1024x24" \
    sh -c 'echo "$DISPLAY $XAUTHORITY" >"$HOME/x.env"; exec sleep 3600' >"$work/x.log" 2>&1 &
x_pid=$!
for _ in $(seq 100); do
    [ -s "$work/home/x.env" ] && break
    sleep 0.1
done
[ -s "$work/home/x.env" ] || { echo "The preview: Xvfb did not start" >&2; cat "$work/x.log" >&2; exit 1; }
read -r x_display x_authority <"$work/home/x.env"
x_server=$(pgrep -P "$x_pid" -x Xvfb || true)

# where KIND: the environment that puts a client on that display.
where() {
    if [ "$1" = wayland ]; then
        echo WAYLAND_DISPLAY=wayland-1
    else
        echo DISPLAY="$x_display" XAUTHORITY="$x_authority"
    fi
}
# shot KIND NAME: a screenshot of that display's whole screen into $work/home/NAME.png.
shot() {
    # shellcheck disable=SC2046  # the environment is words
    if [ "$1" = wayland ]; then
        "${as_user[@]}" $(where wayland) grim "$work/home/$2.png"
    else
        "${as_user[@]}" $(where x) import -window root "$work/home/$2.png"
    fi 2>/dev/null
}
# moving KIND: two screenshots half a second apart differ in more than 500 pixels.
moving() {
    shot "$1" one && sleep 0.5 && shot "$1" two || return 1
    local changed
    changed=$(compare -metric AE "$work/home/one.png" "$work/home/two.png" null: 2>&1 || true)
    awk -v c="${changed%% *}" 'BEGIN { exit !(c + 0 > 500) }'
}
# The process and all those it started, one pid a line.
family() {
    echo "$1"
    local child
    for child in $(pgrep -P "$1" || true); do
        family "$child"
    done
}
# cpu_of BEFORE AFTER BEGIN END: the percent of one core the threads listed ran between.
cpu_of() {
    awk -v s="$3" -v e="$4" 'NR == FNR { before[$1] = $2; next }
        { ran += $2 - (($1 in before) ? before[$1] : 0) }
        END { printf "%.3f\n", 100 * ran / 1e9 / (e - s) }' "$1" "$2"
}

# measure KIND: leaves "window_cpu preview_cpu server_cpu" in $work/use, or fails.
measure() {
    local kind=$1 settle=15 preview=
    # shellcheck disable=SC2046  # the environment is words
    "${as_user[@]}" $(where "$kind") "$whirlpane" config --seconds $((settle + seconds + 20)) \
        >"$work/config.log" 2>&1 &
    pid=$!
    for _ in $(seq 50); do
        preview=$(pgrep -P "$pid" || true)
        [ -n "$preview" ] && break
        sleep 0.1
    done
    if [ -z "$preview" ]; then
        echo "$kind: the settings window started no preview:" >&2
        cat "$work/config.log" >&2
        stop_run
        return 1
    fi
    local seen=
    for _ in $(seq "$settle"); do
        moving "$kind" && { seen=1; break; }
    done
    if [ -z "$seen" ]; then
        echo "$kind: the preview does not move on the screen" >&2
        cat "$work/config.log" >&2
        stop_run
        return 1
    fi
    sleep 1
    local server=$sway_pid
    [ "$kind" = x ] && server=$x_server
    local begin end process previews
    previews=$(family "$pid" | tail -n +2)
    thread_times "$pid" >"$work/window.before"
    for process in $previews; do thread_times "$process"; done >"$work/preview.before"
    thread_times "$server" >"$work/server.before"
    begin=$(date +%s.%N)
    sleep "$seconds"
    end=$(date +%s.%N)
    thread_times "$pid" >"$work/window.after"
    for process in $previews; do thread_times "$process"; done >"$work/preview.after"
    thread_times "$server" >"$work/server.after"
    local still=yes
    moving "$kind" || still=no
    stop_run
    if [ "$still" = no ]; then
        echo "$kind: the preview stopped moving during the measurement" >&2
        cat "$work/config.log" >&2
        return 1
    fi
    echo "$(cpu_of "$work/window.before" "$work/window.after" "$begin" "$end")" \
        "$(cpu_of "$work/preview.before" "$work/preview.after" "$begin" "$end")" \
        "$(cpu_of "$work/server.before" "$work/server.after" "$begin" "$end")" >"$work/use"
}

echo "The settings window's live preview on Wayland (headless sway, pixman) against X (Xvfb), both"
echo "1280 x 1024 at 30 frames a second, one after the other: the CPU of the settings window's process"
echo "and of its preview's over $seconds s once the preview moves; the display server's beside it."
echo "Target: Wayland's at most 1.2 times X's."
measure x || exit 1
read -r xWindow xPreview xServer <"$work/use"
measure wayland || exit 1
read -r wWindow wPreview wServer <"$work/use"
awk -v xw="$xWindow" -v xp="$xPreview" -v xs="$xServer" \
    -v ww="$wWindow" -v wp="$wPreview" -v ws="$wServer" 'BEGIN {
    x = xw + xp
    w = ww + wp
    ratio = x > 0 ? w / x : 0
    verdict = ratio <= 1.2 ? "met" : "OVER TARGET"
    line = "%-8s %.2f %% of a core (settings window %.2f, preview %.2f); %s %.2f %%\n"
    printf line, "X:", x, xw, xp, "Xvfb", xs
    printf line, "Wayland:", w, ww, wp, "sway", ws
    printf "ratio Wayland / X %.2f (target at most 1.2): %s\n", ratio, verdict
}'
