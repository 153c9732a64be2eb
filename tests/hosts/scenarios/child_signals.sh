#!/usr/bin/env bash
# Every child of the whirlpane command starts with no signal blocked and none ignored, though
# the command itself blocks its stop signals for the thread that waits for them and ignores
# SIGPIPE and SIGXFSZ: the helper an add-on starts by fork and exec, as a library would, in a
# recording and in the settings window. Read from /proc/PID/status of each helper (`sleep`).
#   child_signals.sh WHIRLPANE HELPER_ADDON
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1 addon=$2
under_xvfb "-screen 0 1024x768x24" "$@"
make_home
on_exit stop_jobs
fail_goes_on=1
mask() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$2/status" 2>/dev/null; }
# The helpers below PID: its children, and theirs.
helpers() {
    local pid=$1 child grandchild
    for child in $(pgrep -P "$pid" || true); do
        [ "$(cat "/proc/$child/comm" 2>/dev/null)" = sleep ] && echo "$child"
        for grandchild in $(pgrep -P "$child" || true); do
            [ "$(cat "/proc/$grandchild/comm" 2>/dev/null)" = sleep ] && echo "$grandchild"
        done
    done
}

# what | arguments | helpers expected
while IFS='|' read -r what arguments expected; do
    # shellcheck disable=SC2086
    "$whirlpane" $arguments --addon "$addon" >"$work/err.txt" 2>&1 &
    pid=$!
    found=""
    for _ in $(seq 1 100); do
        found=$(helpers "$pid")
        [ "$(wc -w <<<"$found")" -ge "$expected" ] && break
        sleep 0.05
    done
    # The command's own state, that the helpers must not have: its stop signals blocked.
    blocked=$(mask SigBlk "$pid")
    [ $((0x${blocked:-0} & 0x4003)) = $((0x4003)) ] \
        || fail "$what: the command does not block SIGHUP, SIGINT and SIGTERM ($blocked): nothing to look for"
    [ "$(wc -w <<<"$found")" -ge "$expected" ] || fail "$what: $(wc -w <<<"$found") helpers started, not $expected"
    for helper in $found; do
        for field in SigBlk SigIgn; do
            value=$(mask "$field" "$helper")
            [ -n "$value" ] && [ $((0x$value)) = 0 ] || fail "$what: helper $helper starts with $field $value"
        done
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$what: $(wc -w <<<"$found") helpers checked"
done <<CASES
a recording|record $work/out.gif --seconds 20|1
the settings window|config --seconds 20|1
CASES

[ "$failures" = 0 ] && echo "every child starts with clean signals"
exit $((failures > 0))
