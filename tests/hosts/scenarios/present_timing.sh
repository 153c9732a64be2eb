#!/usr/bin/env bash
# The present-timing log that the benchmarks read: with WHIRLPANE_PRESENT_TIMING=1 the saver
# writes one line when its screen closes, whether the run ends by itself or by SIGTERM in
# --root, in the form bench/saver_runs.sh parses; with any other value, or none, nothing.
#   present_timing.sh WHIRLPANE SOURCE_DIR
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
source_dir=$2
under_xvfb "-screen 0 1280x1024x24" "$@"
# shellcheck source=../../../bench/saver_runs.sh
. "$source_dir/bench/saver_runs.sh"

make_home
fail_goes_on=1
fail_report() { cat "$work/err.txt"; }

# case: value of the variable, how the run ends, the window expected (none: no line)
while read -r value ending window; do
    [ "$value" = unset ] && unset WHIRLPANE_PRESENT_TIMING || export WHIRLPANE_PRESENT_TIMING=$value
    started=$(date +%s.%N)
    if [ "$ending" = sigterm ]; then
        "$whirlpane" --root 2>"$work/err.txt" &
        pid=$!
        sleep 2
        kill -TERM "$pid"
        wait "$pid" || true
    else
        "$whirlpane" run --window --seconds 2 2>"$work/err.txt" || true
    fi
    ended=$(date +%s.%N)
    figures=$(timing_of "$work/err.txt")
    if [ "$window" = none ]; then
        grep -q "present timing" "$work/err.txt" && fail "WHIRLPANE_PRESENT_TIMING=$value logged"
        continue
    fi
    read -r frames median p99 shown width height <<<"${figures:-0 0 0 0 0 0}"
    # At 30 frames a second, two seconds give some 60 frames.
    awk -v f="$frames" -v m="$median" -v p="$p99" -v s="$shown" -v a="$started" -v e="$ended" \
        -v size="$width"x"$height" -v want="$window" 'BEGIN {
            exit !(f >= 20 && m > 0 && p >= m && s > a && s < e && size == want) }' \
        || fail "$value, ended by $ending: '$figures', wanted $window, between $started and $ended"
done <<'EOF_CASES'
1 itself 640x480
1 sigterm 1280x1024
unset itself none
0 itself none
yes itself none
EOF_CASES
[ "$failures" -eq 0 ] && echo "present timing: logged when asked, in the form the benchmarks read"
exit $((failures > 0))
