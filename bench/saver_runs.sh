# Shell functions the Xvfb benchmarks share: starting the saver or its bare baseline in one
# of the three modes, reading the present-timing line both write, and the threads' CPU time from /proc.
# Sourced; the caller sets `whirlpane`, `bare` (bare-sdl-presenter) and `work`.

# The X id of the root window, the foreign window of --root.
root_window() { xwininfo -root | awk '/Window id:/ { print $4 }'; }

# Options for the bare presenter, such as --lean (see BarePresenter.cpp); none by default.
bare_options=()

# Starts, in the background, the saver (who=saver) or the bare presenter (who=bare) in
# `mode` (window, full or root) for about `seconds`, with its standard error in `log`; sets
# `pid`, and `started`, the wall-clock time just before it started.
start_run() {
    local who=$1 mode=$2 seconds=$3 log=$4
    started=$(date +%s.%N)
    if [ "$who" = bare ]; then
        if [ "$mode" = root ]; then
            "$bare" "${bare_options[@]}" root "$(root_window)" 2>"$log" &
        else
            "$bare" "${bare_options[@]}" "$mode" 2>"$log" &
        fi
    else
        case "$mode" in
        window) WHIRLPANE_PRESENT_TIMING=1 "$whirlpane" run --window --seconds "$((seconds + 5))" 2>"$log" & ;;
        full) WHIRLPANE_PRESENT_TIMING=1 "$whirlpane" run --seconds "$((seconds + 5))" 2>"$log" & ;;
        root) WHIRLPANE_PRESENT_TIMING=1 "$whirlpane" --root 2>"$log" & ;;
        esac
    fi
    pid=$!
}

# Stops the run with SIGTERM and waits for it (killing one that does not stop in 10 s).
stop_run() {
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null && echo "'$pid' did not stop on SIGTERM within 10 s" >&2
    wait "$pid" 2>/dev/null || true
}

# The present-timing line's figures from `log`, as "frames median p99 first_shown
# window_width window_height", or nothing.
timing_of() {
    sed -n 's/^present timing: .* in a \([0-9]*\) x \([0-9]*\) window: \([0-9]*\) frames, median \([0-9.]*\) us, 99th percentile \([0-9.]*\) us, first frame shown at \([0-9.]*\)$/\3 \4 \5 \6 \1 \2/p' "$1" | tail -n 1
}

# One line per thread of process `pid`: "tid nanoseconds name", the time it has run on a
# CPU (schedstat counts in nanoseconds, where stat counts in ticks of 10 ms).
thread_times() {
    local task
    for task in /proc/"$1"/task/*; do
        { read -r ran _ <"$task/schedstat" && read -r name <"$task/comm" \
            && echo "${task##*/} $ran $name"; } 2>/dev/null || true
    done
}

# The process id of the X server of DISPLAY: the one tests/support/with_xvfb.sh started, else
# from the lock file it keeps; empty if unknown.
x_server_pid() {
    if [ -n "${WHIRLPANE_XVFB_PID:-}" ]; then
        echo "$WHIRLPANE_XVFB_PID"
        return 0
    fi
    local number=${DISPLAY#*:}
    number=${number%%.*}
    local lock="/tmp/.X$number-lock"
    if [ -f "$lock" ] && [ ! -L "$lock" ]; then
        tr -dc '0-9' <"$lock"
    fi
    return 0
}

# Every thread's CPU time in nanoseconds and wake-ups of process PID: "ns switches".
costs() {
    local task ns total_ns=0 total_switches=0 switches
    for task in /proc/"$1"/task/*; do
        read -r ns _ <"$task/schedstat" 2>/dev/null || continue
        switches=$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$task/status" 2>/dev/null || echo 0)
        total_ns=$((total_ns + ns))
        total_switches=$((total_switches + switches))
    done
    echo "$total_ns $total_switches"
}

# unseen_row WHO "NS SWITCHES" "NS SWITCHES" SECONDS: a line of the out-of-sight benches, the
# costs between the two readings against the target of 0.05 % of a core and 2 wake-ups a
# second; "sleeper" is the baseline and "shown" the saver in sight, for scale.
unseen_row() {
    local ns0 sw0 ns1 sw1
    read -r ns0 sw0 <<<"$2"
    read -r ns1 sw1 <<<"$3"
    awk -v who="$1" -v ns=$((ns1 - ns0)) -v sw=$((sw1 - sw0)) -v s="$4" 'BEGIN {
        cpu = ns / (s * 1e9) * 100; wakes = sw / s
        verdict = (who == "sleeper") ? "baseline" : (who == "shown") ? "in sight, for scale" : ((cpu <= 0.05 && wakes <= 2) ? "met" : "NOT MET")
        printf "  %-10s %7.4f %% of a core, %6.2f wake-ups/s: %s\n", who, cpu, wakes, verdict }'
}
