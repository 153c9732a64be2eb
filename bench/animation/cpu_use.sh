#!/usr/bin/env bash
# The saver's CPU use at the default settings, against a bare SDL presenter
# (bare-sdl-presenter) that shows a frame of the same size at the same rate, measured one
# after the other on the same 1280 x 1024 Xvfb screen: in a 640 x 480 window, full screen,
# and --root in the screen's root window. Only each program's own threads are counted, by
# the time each ran on a CPU over SECONDS after a second to settle, in ROUNDS rounds. Beside
# the saver's figure, its threads' shares: presenting (the UI thread), the palette cycler and
# the drawing thread; and what the X server used meanwhile, which the ratio leaves out. Xvfb
# reports no refresh rate, so both present at the saver's rate for virtual displays (30 a
# second). Then full screen once more on a 3840 x 2160 screen, where presenting is most of
# the cost. Target: at most 1.3 times the bare presenter in each mode, and 1.15 at
# 3840 x 2160. Beside it, the bare presenter once more with two threads that only sleep at
# the pace the saver's workers keep (no target): the part of the saver's figure that is its
# workers waking, not their work. No figure fails the run; windows of different sizes do.
#   cpu_use.sh WHIRLPANE BARE_SDL_PRESENTER [SECONDS [ROUNDS]]
set -euo pipefail
whirlpane=$1
bare=$2
seconds=${3:-6}
rounds=${4:-3}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] && [ "$seconds" -le 600 ] \
    && [[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] && [ "$rounds" -le 20 ] \
    || { echo "cpu_use.sh: SECONDS is a whole number from 1 to 600 and ROUNDS from 1 to 20" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    WHIRLPANE_UNDER_XVFB=1280x1024 "$(dirname "$0")/../../tests/support/with_xvfb.sh" -s "-screen 0 1280x1024x24" "$0" "$@"
    WHIRLPANE_UNDER_XVFB=3840x2160 exec "$(dirname "$0")/../../tests/support/with_xvfb.sh" -s "-screen 0 3840x2160x24" "$0" "$@"
fi
# shellcheck source=../saver_runs.sh
. "$here/saver_runs.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# Runs one program (saver or bare) in one mode; leaves "cpu_percent frames elapsed" in
# $work/use (and the X server's share meanwhile), its window's size in $work/WHO.size, the threads' run times over the measured
# time in $work/threads, and the process's id in `pid`.
measure() {
    local who=$1 mode=$2
    start_run "$who" "$mode" "$((seconds + 1))" "$work/$who.log"
    sleep 1
    local begin end server_before=0 server_after=0
    thread_times "$pid" >"$work/before"
    [ -n "$server" ] && server_before=$(thread_times "$server" | awk '{ t += $2 } END { printf "%.0f\n", t }')
    begin=$(date +%s.%N)
    sleep "$seconds"
    end=$(date +%s.%N)
    thread_times "$pid" >"$work/after"
    [ -n "$server" ] && server_after=$(thread_times "$server" | awk '{ t += $2 } END { printf "%.0f\n", t }')
    stop_run
    local frames size
    read -r frames _ _ _ size <<<"$(timing_of "$work/$who.log")"
    echo "${size:-unknown}" | tr ' ' x >"$work/$who.size"
    awk 'NR == FNR { before[$1] = $2; next } { print $1, $2 - before[$1], substr($0, index($0, $3)) }' \
        "$work/before" "$work/after" >"$work/threads"
    awk -v s="$begin" -v e="$end" -v f="${frames:-0}" -v x="$((server_after - server_before))" \
        '{ ran += $2 } END {
            printf "%.3f %d %.3f %.3f\n", 100 * ran / 1e9 / (e - s), f, e - s, 100 * x / 1e9 / (e - s)
        }' "$work/threads" >"$work/use"
}

# The threads' shares over ELAPSED seconds, from $work/threads of the saver's process MAIN:
# the UI thread is "ui" where the host runs one of its own and the main thread otherwise;
# the first "cycle colors" thread is the cycler, the second the drawing thread.
shares() {
    sort -n "$work/threads" | awk -v main="$1" -v s="$2" '
        { tid = $1; t = $2; $1 = ""; $2 = ""; name = substr($0, 3) }
        name == "ui" { ui += t; hasui = 1; next }
        tid == main { mainthread = t; next }
        name == "cycle colors" { if (++workers == 1) cycler += t; else drawing += t; next }
        { other += t }
        END {
            if (!hasui) ui = mainthread; else other += mainthread
            p = 100 / 1e9 / s
            printf "presenting %.2f %%, cycler %.2f %%, drawing %.2f %%, other %.2f %%", ui * p,
                cycler * p, drawing * p, other * p
        }'
}

server=$(x_server_pid)
status=0
modes="window full root"
target=1.3
if [ "$WHIRLPANE_UNDER_XVFB" = 3840x2160 ]; then
    # Against the lean presenter, which copies its pixels without flushing them from the
    # caches first: the flush is the benchmark's own work, not a presenter's.
    modes=full
    target=1.15
    bare_options=(--lean)
    echo "At 3840 x 2160 the bare presenter is the lean one (its pixels not flushed from the caches):"
else
    echo "CPU use, as a share of one core over $seconds s on a 1280 x 1024 Xvfb screen, at 30 frames a"
    echo "second: the saver against a bare SDL presenter of the same size and rate. Target: at most 1.3"
    echo "(at 3840 x 2160: 1.15)."
fi
# Rounds in turns, so that a machine shared with other work disturbs each side alike; the
# round whose ratio is the median is the one printed, with the rounds' range beside it.
for mode in $modes; do
    : >"$work/rounds"
    for round in $(seq "$rounds"); do
        measure saver "$mode"
        read -r saver saverFrames elapsed saverServer <"$work/use"
        saverShares=$(shares "$pid" "$elapsed")
        saver_size=$(cat "$work/saver.size")
        measure bare "$mode"
        read -r plain plainFrames _ plainServer <"$work/use"
        bare_size=$(cat "$work/bare.size")
        # The same with two threads that only sleep at the workers' pace: what the design's
        # wake-ups cost without their work.
        plain_options=("${bare_options[@]}")
        bare_options+=(--sleepers)
        measure bare "$mode"
        read -r sleepers _ <"$work/use"
        bare_options=("${plain_options[@]}")
        # The comparison holds only where the windows are of one size: a bare full screen
        # that stays small would make the X server copy a fraction of each frame.
        for size in "$bare_size" "$(cat "$work/bare.size")"; do
            if [ "$saver_size" != "$size" ]; then
                echo "cpu use, $mode: the windows differ: the saver's $saver_size," \
                    "the bare presenter's $size" >&2
                status=1
            fi
        done
        awk -v s="$saver" -v b="$plain" 'BEGIN { printf "%.4f ", (b > 0 ? s / b : 0) }' >>"$work/rounds"
        echo "$saver $plain $sleepers $saverFrames $plainFrames $saverServer $plainServer $saverShares" \
            >>"$work/rounds"
    done
    sort -n "$work/rounds" >"$work/sorted"
    range=$(awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.2f to %.2f", low, high }' "$work/sorted")
    # Against the sleepers, the median of its own rounds' ratios.
    sleeper_ratio=$(awk '{ print ($4 > 0 ? $2 / $4 : 0) }' "$work/rounds" | sort -n \
        | sed -n "$(((rounds + 1) / 2))p")
    read -r _ saver plain sleepers saverFrames plainFrames saverServer plainServer saverShares \
        <<<"$(sed -n "$(((rounds + 1) / 2))p" "$work/sorted")"
    awk -v mode="$mode" -v s="$saver" -v b="$plain" -v sf="$saverFrames" -v bf="$plainFrames" \
        -v z="$sleepers" -v zr="$sleeper_ratio" -v range="$range" -v rounds="$rounds" \
        -v shares="$saverShares" -v xs="$saverServer" -v xb="$plainServer" -v known="$server" \
        -v target="$target" -v screen="$WHIRLPANE_UNDER_XVFB" 'BEGIN {
        where = mode == "window" ? "640 x 480 window" : mode == "full" ? "full screen" : "--root"
        if (screen == "3840x2160")
            where = "full 3840 x 2160"
        ratio = b > 0 ? s / b : 0
        printf "%-17s saver %.2f %% (%d frames), bare %.2f %% (%d frames): ratio %.2f, %s\n",
            where, s, sf, b, bf, ratio, ratio <= target ? "met" : "OVER TARGET"
        printf "%-17s   the median of %d rounds; their ratios %s\n", "", rounds, range
        printf "%-17s   the saver'"'"'s threads: %s\n", "", shares
        printf "%-17s   the bare presenter with two threads that only sleep at the workers'"'"' pace (3 and 10 ms): %.2f %%, ratio %.2f (the median of the rounds'"'"')\n",
            "", z, zr
        if (known != "")
            printf "%-17s   the X server meanwhile: %.2f %% beside the saver, %.2f %% beside the bare one\n",
                "", xs, xb
    }'
done
exit $status
