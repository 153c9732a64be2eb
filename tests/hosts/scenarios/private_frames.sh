#!/usr/bin/env bash
# The saver's frame is its user's alone: no shared-memory segment that the saver (or a
# library on its behalf) makes while it draws can be attached by another user of the machine,
# in any mode, on an X server of the given depth. Another user made for the test tries each
# segment the saver's processes made; the saver's own image must be among them, so that the
# test sees something.
#   private_frames.sh WHIRLPANE SHM_ATTACH X_WINDOW DEPTH
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1 shm_attach=$2 x_window=$3 depth=$4
under_xvfb "-screen 0 1280x1024x$depth" "$@"

make_home
open_work_to_users
on_exit stop_jobs
make_user wp-shm /nonexistent || exit 1
other=$made_user
# The probe where the other user can run it, whatever the folders above the build are.
make_reachable "$work/bin" "$shm_attach" || exit 1
shm_attach=${reachable[0]}

fail_goes_on=1
fail_where() { echo " at depth $depth"; }

coproc window { "$x_window" 480 300; }
window_pid=$window_PID
read -r window_id <&"${window[0]}"

while IFS='|' read -r what arguments; do
    # shellcheck disable=SC2086
    "$whirlpane" $arguments --seconds 20 >"$work/err.txt" 2>&1 &
    pid=$!
    tried=""
    for _ in $(seq 1 40); do
        sleep 0.1
        # The settings window's preview is a process of its own.
        # shellcheck disable=SC2046
        tried=$(as_user "$other" "$shm_attach" "$pid" $(pgrep -P "$pid" || true))
        grep -q refused <<<"$tried" && break
    done
    sleep 0.5
    # shellcheck disable=SC2046
    tried=$(as_user "$other" "$shm_attach" "$pid" $(pgrep -P "$pid" || true))
    kill -0 "$pid" 2>/dev/null || fail "$what: the saver ended: $(cat "$work/err.txt")"
    if grep -q attached <<<"$tried"; then
        fail "$what: another user attached the saver's shared memory:"
        sed 's/^/    /' <<<"$tried"
    elif ! grep -q refused <<<"$tried"; then
        fail "$what: no shared memory of the saver's seen (nothing to try)"
    else
        echo "depth $depth, $what: ok ($(grep -c refused <<<"$tried") segment(s), none attached)"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done <<CASES
full screen|run
a window|run --window
the root window|--root
a window of someone else's|--root --window-id $window_id
the settings window|config
CASES
echo quit >&"${window[1]}"
wait "$window_pid" 2>/dev/null || true

[ "$failures" = 0 ] && echo "depth $depth: no frame of the saver's is open to another user"
exit $((failures > 0))
