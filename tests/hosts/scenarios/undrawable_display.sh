#!/usr/bin/env bash
# An X display that nothing here can draw into (8 bits of StaticGray: no colormap to take,
# no direct colour, no pixel format of SDL's) is refused in every mode with words for what
# the display is, asked of the display itself, and the command fails.
#   undrawable_display.sh WHIRLPANE
set -uo pipefail
whirlpane=$1
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    export WHIRLPANE_UNDER_XVFB=1
    exec "$(dirname "$0")/../../support/with_xvfb.sh" -s "-screen 0 800x600x8 -cc 0" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
failures=0

said="the X display \"$DISPLAY\" is 8 bits deep with a StaticGray visual, which cannot be drawn into here"
for mode in "run" "run --window" "run --root" "config"; do
    # shellcheck disable=SC2086 # the mode is words
    timeout 30 "$whirlpane" $mode --seconds 1 >"$work/out.txt" 2>"$work/err.txt"
    status=$?
    if [ "$status" -eq 0 ] || [ "$status" -ge 124 ]; then
        echo "FAIL: $mode ended with status $status"
        failures=$((failures + 1))
    fi
    if ! grep -qF "$said" "$work/err.txt"; then
        echo "FAIL: $mode did not say what the display is"
        sed 's/^/    said: /' "$work/err.txt"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "every mode refused the display and said what it is"
exit "$((failures > 0))"
