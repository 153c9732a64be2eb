#!/usr/bin/env bash
# The whirlpane command takes any 32-bit value for the three settings, with two dashes or one,
# and runs the saver with it, recording and in a window of an X server of its own, through
# both of the add-on's interfaces; the values are for that run only, so the store is not
# written. Anything else is refused with status 2 and a message that names the option.
#   setting_values.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
under_xvfb "-screen 0 1280x1024x24" "$@"

make_home
store=$XDG_CONFIG_HOME/whirlpane/settings
fail_goes_on=1

# whirlpane ARGS..., bounded against a hang; leaves its status and what it said.
status=0
said=""
whirlpane() {
    said=$(timeout -k 5 30 "$whirlpane" "$@" 2>&1)
    status=$?
}

for value in -2147483648 -1 0 11 50 2147483647; do
    for interface in class blanket; do
        flag=()
        [ "$interface" = blanket ] && flag=(--blanket)

        rm -f "$work/x.png"
        whirlpane record "$work/x.png" --seconds 0.2 "${flag[@]}" \
            --cycle-speed "$value" --drawing-gap "$value" --drawing-speed "$value"
        size=$(identify -format '%wx%h' "$work/x.png" 2>/dev/null)
        [ "$status" -eq 0 ] && [ "$size" = 640x480 ] \
            || fail "record, $interface, $value: status $status, picture '$size': $said"

        whirlpane run --window --seconds 0.3 "${flag[@]}" \
            -cycle-speed "$value" -drawing-gap "$value" -drawing-speed "$value"
        [ "$status" -eq 0 ] || fail "run --window, $interface, $value: status $status: $said"

        # Given back unchanged, the values leave nothing to store.
        if [ -e "$store" ]; then
            fail "$interface, $value: the run's values were stored: $(tr '\n' ' ' <"$store")"
            rm -f "$store"
        fi
    done
done

# One parser serves all three options and both commands: each bad value is tried with one
# of them in turn.
options=(--cycle-speed -drawing-gap --drawing-speed)
commands=(record run)
refused=0
for value in 2147483648 -2147483649 99999999999999999999 -99999999999999999999 abc "" 1.5 5x; do
    option=${options[refused % 3]}
    command=${commands[refused % 2]}
    where=()
    [ "$command" = record ] && where=("$work/y.gif")
    whirlpane "$command" "${where[@]}" --seconds 0.2 "$option" "$value"
    name=${option#-}
    name=--${name#-}
    if [ "$status" -ne 2 ] \
        || ! grep -q -- "^whirlpane: $name needs a whole number from -2147483648 to 2147483647$" <<<"$said"; then
        fail "$command $option '$value': status $status, said: ${said%%$'\n'*}"
    fi
    refused=$((refused + 1))
done
# The option last, with no value at all.
whirlpane record "$work/y.gif" --drawing-gap
[ "$status" -eq 2 ] && grep -q -- "--drawing-gap needs a whole number" <<<"$said" \
    || fail "--drawing-gap with no value: status $status, said: ${said%%$'\n'*}"
[ ! -e "$work/y.gif" ] || fail "a refused command made a recording"

[ "$failures" -eq 0 ] && echo "setting values: ok (12 recordings, 12 windows, $((refused + 1)) refusals)"
exit "$failures"
