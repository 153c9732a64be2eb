#!/usr/bin/env bash
# What the scenarios rely on in lib.sh, each in a script of its own run as they are: a failure
# says FAIL with its case and report and ends the script with 1, or is counted; the clean-ups
# run last registered first, after a failure too, and leave no work folder and no process;
# under_xvfb gives the script a display of its own.
#   lib_test.sh
set -uo pipefail
support=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {
    local what=$1 wanted=$2 got=$3
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: $what"
        echo "  wanted: $wanted"
        echo "  got:    $got"
        failures=$((failures + 1))
    fi
}
# script BODY: BODY in a script that sources the library, as $scratch/script.sh.
script() {
    printf '#!/usr/bin/env bash\nset -uo pipefail\nsource %q/lib.sh\n%s\n' "$support" "$1" >"$scratch/script.sh"
    chmod +x "$scratch/script.sh"
}
# run BODY: that script run; prints its output and its status.
run() {
    local out status=0
    script "$1"
    out=$("$scratch/script.sh" 2>&1) || status=$?
    printf '%s|%s' "$out" "$status"
}

check "a failure ends the script with its case and its report" \
    "FAIL at depth 8: too dark|shown|1" \
    "$(run 'depth=8
fail_where() { echo " at depth $depth"; }
fail_report() { echo shown; }
fail "too dark"
echo "went on"' | tr '\n' '|')"

check "a counted failure goes on" \
    "FAIL: one|FAIL: two|2|0" \
    "$(run 'fail_goes_on=1
fail one
fail two
echo "$failures"' | tr '\n' '|')"

check "clean-ups run last first, after a failure too" "FAIL: stop|second|first|1" \
    "$(run "make_work
echo \"\$work\" >$scratch/work
on_exit 'echo first'
on_exit 'echo second'
fail stop" | tr '\n' '|')"
[ -e "$(cat "$scratch/work")" ] && check "the work folder goes at exit" gone kept

check "make_home puts HOME and the XDG folders in the work folder" "yes|0" \
    "$(run 'make_home
[ "$HOME" = "$work" ] && [ "$XDG_CONFIG_HOME" = "$work/config" ] && [ "$XDG_DATA_HOME" = "$work/data" ] && echo yes')"

check "said shows a program's words indented, and nothing for none" \
    "    said: oops|0" \
    "$(run 'make_work
echo oops >"$work/err"
: >"$work/none"
said "$work/err"
said "$work/none"
said "$work/missing"')"

# Run outside a command substitution, which would end the process anyway.
script 'sleep 30 &
pid=$!
echo $pid >'"$scratch"'/pid
stop_at_exit pid unset_one'
"$scratch/script.sh"
sleep 0.2
# An ended process may stay a zombie here for a moment, when nobody reaps orphans.
case "$(ps -o stat= -p "$(cat "$scratch/pid")")" in
"" | Z*) ;;
*)
    check "stop_at_exit ends the process" gone running
    kill "$(cat "$scratch/pid")"
    ;;
esac

check "wait_for gives up with the failure it names" "FAIL: never|1" \
    "$(run 'seq() { echo 1; }
wait_for never false')"

check "ends_within tells a process that ends in time from one that does not" "yes|no" \
    "$(source "$support/lib.sh"; sleep 0.2 & quick=$!; sleep 5 & slow=$!
        ends_within "$quick" 30 && echo -n yes; echo -n '|'; ends_within "$slow" 3 || echo no
        kill "$slow")"

check "above compares numbers with a fraction" "yes|no" \
    "$(source "$support/lib.sh"; above 0.51 0.5 && echo -n yes; echo -n '|'; above 1e-3 0.5 && echo yes || echo -n no)"

check "under_xvfb runs the script on a display of its own" "yes|0" \
    "$(unset WHIRLPANE_UNDER_XVFB DISPLAY
        run 'under_xvfb "-screen 0 320x240x24" "$@"
xdpyinfo >/dev/null && [ -n "$DISPLAY" ] && echo yes')"
[ "$failures" -eq 0 ] && echo "lib.sh: ok"
exit $((failures > 0))
