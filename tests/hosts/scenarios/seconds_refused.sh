#!/usr/bin/env bash
# The whirlpane command refuses a --seconds that is not a positive number, in each of its
# commands, before it starts anything; the smallest it takes records.
#   seconds_refused.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
make_home
unset DISPLAY WAYLAND_DISPLAY
fail_goes_on=1

# Accepted, they would record ten seconds, or run until stopped: the timeout tells.
# Below a hundredth of a second nothing can be shown or recorded: the smallest are refused
# at once, not by a failure later that gives another reason.
for value in 0 -0 -1 -0.5 abc 5s "" nan NaN -nan inf 1e999 0x0 1e-7 1e-300 4.9e-324 0.0099 86400.5; do
    for command in "record $work/out.gif" "record $work/out.png" run config; do
        # shellcheck disable=SC2086
        out=$(timeout 20 "$whirlpane" $command --seconds "$value" 2>&1 </dev/null)
        status=$?
        if [ "$status" -ne 2 ] || ! grep -q -- "--seconds needs a number of seconds from 0.01 to 86400" <<<"$out"; then
            fail "$command --seconds '$value': status $status, said: $out"
        fi
    done
done
out=$(timeout 20 "$whirlpane" record "$work/out.gif" --seconds 2>&1)
[ $? -eq 2 ] || fail "--seconds without a value: $out"
for made in "$work/out.gif" "$work/out.png"; do
    [ ! -e "$made" ] || fail "a refused run made $made"
done
[ ! -e "$work/config/whirlpane" ] || fail "a refused run wrote the settings store"

for short in "short.png 0.2" "short.gif 0.01" "short.webm 0.01"; do
    read -r name value <<<"$short"
    out=$(timeout 20 "$whirlpane" record "$work/$name" --seconds "$value" 2>&1)
    status=$?
    { [ "$status" -eq 0 ] && [ -s "$work/$name" ]; } || fail "$name --seconds $value: status $status, said: $out"
done

[ "$failures" -eq 0 ] && echo "--seconds refusals: ok"
exit "$failures"
