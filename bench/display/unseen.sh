#!/usr/bin/env bash
# What the saver costs while it cannot be seen, against a process that only sleeps, side by
# side over the same SECONDS (30 by default), each saver on an Xvfb of its own: full screen
# unmapped, full screen covered by another window, and a window iconified by openbox; and,
# for scale, one full screen in sight. CPU
# as a share of one core and wake-ups a second, every thread of the process together.
# Target: at most 0.05 % of a core and 2 wake-ups a second. Then, for the covered one, the
# time from the cover's going to the whole picture on the screen again (target 100 ms),
# seen by screenshots, so no finer than the time one takes. No figure fails the run.
#   unseen.sh WHIRLPANE [SECONDS]
set -euo pipefail
whirlpane=$1
seconds=${2:-30}
# shellcheck source=../saver_runs.sh
. "$(dirname "$0")/../saver_runs.sh"

work=$(mktemp -d)
servers=()
others=()
trap 'for p in "${others[@]}" "${servers[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# start_x NAME: an Xvfb of its own; its DISPLAY in display_NAME.
start_x() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/$1.display" \
        >"$work/$1.xvfb.txt" 2>&1 &
    servers+=($!)
    for _ in $(seq 1 100); do
        [ -s "$work/$1.display" ] && break
        sleep 0.05
    done
    printf -v "display_$1" ':%s' "$(head -n 1 "$work/$1.display")"
}
lit() { # DISPLAY: whether the middle of the screen shows the picture
    DISPLAY=$1 import -window root -crop 640x480+192+144 +repage "$work/shot.png" 2>/dev/null \
        && [ "$(convert "$work/shot.png" -fill white +opaque black -format '%[fx:mean>0.5]' info:)" = 1 ]
}
wait_lit() {
    for _ in $(seq 1 100); do
        lit "$1" && return 0
        sleep 0.1
    done
    echo "unseen: no picture on $1" >&2
    exit 1
}
run_saver() { # NAME ARGS...: the saver on that X server, its pid in pid_NAME
    local name=$1
    shift
    DISPLAY=$(eval echo "\$display_$name") "$whirlpane" run "$@" --seconds $((seconds + 30)) \
        >"$work/$name.txt" 2>&1 &
    others+=($!)
    printf -v "pid_$name" '%s' "$!"
}
saver_window() { DISPLAY=$1 xdotool search --sync --onlyvisible --classname whirlpane | head -n 1; }

for name in unmapped covered iconified shown; do start_x "$name"; done
DISPLAY=$display_iconified openbox >"$work/openbox.txt" 2>&1 &
others+=($!)
run_saver unmapped
run_saver covered
run_saver shown
sleep 1
run_saver iconified --window
for name in unmapped covered iconified; do wait_lit "$(eval echo "\$display_$name")"; done

DISPLAY=$display_unmapped xdotool windowunmap "$(saver_window "$display_unmapped")"
DISPLAY=$display_covered xmessage -geometry 1024x768+0+0 -center covered &
cover=$!
others+=($cover)
DISPLAY=$display_iconified xdotool windowminimize "$(saver_window "$display_iconified")"
sleep 1
sleep $((seconds + 30)) &
sleeper=$!
others+=($sleeper)

declare -A before after
for who in shown unmapped covered iconified sleeper; do
    pid=$([ "$who" = sleeper ] && echo "$sleeper" || eval echo "\$pid_$who")
    before[$who]=$(costs "$pid")
done
sleep "$seconds"
for who in shown unmapped covered iconified sleeper; do
    pid=$([ "$who" = sleeper ] && echo "$sleeper" || eval echo "\$pid_$who")
    after[$who]=$(costs "$pid")
done

echo "The saver out of sight against a process that only sleeps, side by side over $seconds s;"
echo "every thread of the process. Target: at most 0.05 % of a core and 2 wake-ups a second."
for who in shown unmapped covered iconified sleeper; do
    unseen_row "$who" "${before[$who]}" "${after[$who]}" "$seconds"
done

# Back in sight: the cover goes, and the picture is timed until it is on the screen again.
start=$(date +%s%N)
kill "$cover"
for _ in $(seq 1 100); do
    lit "$display_covered" && break
done
end=$(date +%s%N)
start_shot=$(date +%s%N)
lit "$display_covered" || true
shot=$(( ($(date +%s%N) - start_shot) / 1000000 ))
awk -v ms=$(( (end - start) / 1000000 )) -v shot="$shot" 'BEGIN {
    printf "Covered, then shown again: the picture back within %d ms (one screenshot takes %d ms; target 100): %s\n",
        ms, shot, ms <= 100 ? "met" : "NOT MET" }'
