#!/usr/bin/env bash
# An X display that nothing here can draw into (8 bits of StaticGray: no colormap to take,
# no direct colour, no pixel format of SDL's) is refused in every mode with words for what
# the display is, asked of the display itself, and the command fails.
#   undrawable_display.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
under_xvfb "-screen 0 800x600x8 -cc 0" "$@"
make_home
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
