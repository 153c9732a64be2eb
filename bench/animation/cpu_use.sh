#!/usr/bin/env bash
# The saver's CPU use at the default settings over 20 seconds, as a share of one core:
# in a 640 x 480 window on an Xvfb screen (target at most 4 %) and full screen on a
# 1280 x 1024 Xvfb screen (target at most 10 %). Only the saver's own process is counted.
# Xvfb reports no refresh rate, so the saver presents there at its rate for virtual displays.
#   cpu_use.sh WHIRLPANE [SECONDS]
set -euo pipefail
whirlpane=$1
seconds=${2:-20}
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    status=0
    for mode in window full; do
        WHIRLPANE_UNDER_XVFB=$mode xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$whirlpane" "$seconds" \
            || status=1
    done
    exit $status
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
flags=""
target=10
if [ "$WHIRLPANE_UNDER_XVFB" = window ]; then
    flags=--window
    target=4
fi
"$whirlpane" run $flags --seconds $((seconds + 3)) >"$work/out.txt" 2>&1 &
pid=$!
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
sleep 2
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
wait "$pid" || true
awk -v b="$before" -v a="$after" -v s="$start" -v e="$end" -v hz="$hz" -v t="$target" \
    -v mode="$WHIRLPANE_UNDER_XVFB" 'BEGIN {
        use = 100 * (a - b) / hz / (e - s)
        printf "cpu use, %s: %.2f %% of one core over %.1f s; target at most %d %%: ratio %.2f, %s\n",
            (mode == "window" ? "640 x 480 window" : "full screen 1280 x 1024"), use, e - s, t,
            use / t, (use <= t ? "met" : "NOT MET")
    }'
