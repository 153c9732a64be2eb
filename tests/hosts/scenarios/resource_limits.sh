#!/usr/bin/env bash
# The whirlpane command under small resource limits, on an X server of its own: each mode
# under a range of address-space limits (prlimit --as) and small open-file limits (prlimit
# --nofile). Where it cannot run it ends with status 1 (3 for a display it cannot open) and a
# last line that names the cause, never by a signal with a core dump; at least one limit of
# each kind must really make it fail, or the test shows nothing. Only where memory is not
# watched by a sanitizer, whose own reservations no small address space holds.
#   resource_limits.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
under_xvfb "-screen 0 1024x768x24" "$@"
make_home
ulimit -c 0

modes=("record $work/out.gif --seconds 0.3" "run --window --seconds 0.3" "run --blanket --window --seconds 0.3"
    "config --seconds 0.3" "--root --seconds 0.3")
failures=0
# kind of limit | prlimit option | values | what the last line names
limits=(
    "address space|--as|30000000 36000000 42000000 46000000 48000000 50000000|limited to [0-9]* MiB: ulimit -v"
    "open files|--nofile|5 6|too many open files\|Too many open files"
)
for row in "${limits[@]}"; do
    IFS='|' read -r kind option values cause <<<"$row"
    failed=0
    for value in $values; do
        for mode in "${modes[@]}"; do
            # shellcheck disable=SC2086
            timeout -k 2 20 prlimit "$option=$value" -- "$whirlpane" $mode >/dev/null 2>"$work/err"
            status=$?
            [ "$status" -eq 0 ] && continue
            # Below what the dynamic loader needs to map the libraries, it is the loader that
            # says so (status 127), before the command's first line runs.
            [ "$status" -eq 127 ] && grep -q 'error while loading shared libraries' "$work/err" && continue
            failed=$((failed + 1))
            last=$(tr -d '\r' <"$work/err" | grep -v '^$' | tail -n 1)
            if { [ "$status" -ne 1 ] && [ "$status" -ne 3 ]; } || [[ $last != whirlpane:* ]] \
                || ! grep -q -e "$cause" <<<"$last" || grep -q 'terminate called' "$work/err"; then
                echo "FAIL: $kind $value, whirlpane $mode: status $status, said:"
                sed 's/^/    /' "$work/err"
                failures=$((failures + 1))
            fi
        done
    done
    [ "$failed" -gt 0 ] || { echo "FAIL: no $kind limit made the command fail"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "resource limits: ok"
exit "$failures"
