#!/usr/bin/env bash
# Full screen while another client holds the keyboard, as an open menu does: the saver says
# that it could not take the keyboard, takes the pointer all the same, and a click ends it.
#   grab_refused.sh WHIRLPANE X_WINDOW
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
x_window=$2
under_xvfb "-screen 0 1024x768x24" "$@"

make_home
stop_at_exit pid
fail_report() { cat "$work/out.txt"; }

coproc holder { "$x_window" 200 200; }
read -r _ <&"${holder[0]}"
echo grab-keyboard >&"${holder[1]}"
read -r answer <&"${holder[0]}"
[ "$answer" = ok ] || fail "the other client could not take the keyboard: $answer"

"$whirlpane" run --seconds 20 >"$work/out.txt" 2>&1 &
pid=$!
for _ in $(seq 1 50); do
    grep -q "cannot take" "$work/out.txt" && break
    kill -0 "$pid" 2>/dev/null || fail "the saver ended by itself"
    sleep 0.1
done
grep -q "cannot take the keyboard (another client holds it)" "$work/out.txt" \
    || fail "the keyboard held elsewhere was not reported"
if grep -q "the pointer" "$work/out.txt"; then
    fail "the pointer, free to take, was reported"
fi
xdotool click 1
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "a click did not end the saver"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "whirlpane ended with $status after the click, not 0"
echo quit >&"${holder[1]}"
echo "grab refused: reported ($(grep "cannot take" "$work/out.txt"))"
