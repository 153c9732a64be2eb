#!/usr/bin/env bash
# A saver on screen stopped by SIGTERM or SIGINT ends by that signal and leaves its display
# to the process's end: the X server must then have taken everything back, and what the saver
# changed on a window not its own must be as it was. SIGKILL gives it no time at all: on the
# root window, nothing of the saver's may be left that outlives it. Each case runs on the
# given depth (8: a colormap of its own, 24 and 30: the platform's own shared image in 8-8-8
# and 2-10-10-10 pixels), and after it no shared-memory segment the run made is left, no window of its
# own stays on the screen, the root window has its colormap, and the server still answers.
#   signal_leaves_nothing.sh WHIRLPANE DEPTH
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1 depth=$2
under_xvfb "-screen 0 1280x1024x$depth" "$@"

make_home
fail_goes_on=1
fail_where() { echo " at depth $depth"; }
fail_report() { said "$work/err.txt"; }
# The shared-memory segments that process PID made (other tests may be making their own).
segments_of() { ipcs -m -p | awk -v pid="$1" '$3 == pid { print $1 }' | tr '\n' ' '; }
our_windows() { xwininfo -root -tree | grep -c -E '"(Whirlpane|saver screen)"' || true; }
root_colormap() { xwininfo -root | awk '/Colormap:/ { print $2 }'; }
colormap=$(root_colormap)

# mode arguments | signal | whether it has windows of its own (a hack draws into another's)
while IFS='|' read -r arguments signal own_windows; do
    # shellcheck disable=SC2086
    "$whirlpane" $arguments 2>"$work/err.txt" &
    pid=$!
    sleep 1.5
    if ! kill -0 "$pid" 2>/dev/null; then
        fail "$arguments: ended before it was stopped"
        wait "$pid" || true
        continue
    fi
    # What the server holds for the run while it draws: there must be something to take back.
    made=$(segments_of "$pid")
    [ -n "$made" ] || fail "$arguments: no shared image while drawing (nothing to look for)"
    if [ "$own_windows" = yes ] && [ "$(our_windows)" = 0 ]; then
        fail "$arguments: no window of its own while drawing"
    fi
    kill "-$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" = "$expected" ] || fail "$arguments, $signal: status $status, not $expected"
    # The server takes a client's resources back once it has seen the connection go.
    left= windows=
    for _ in $(seq 1 30); do
        left=$(segments_of "$pid")
        windows=$(our_windows)
        [ -z "$left" ] && [ "$windows" = 0 ] && break
        sleep 0.1
    done
    [ -z "$left" ] || fail "$arguments, $signal: shared memory left behind: $left"
    [ "$windows" = 0 ] || fail "$arguments, $signal: $windows window(s) of its own still there"
    [ "$(root_colormap)" = "$colormap" ] \
        || fail "$arguments, $signal: the root window's colormap is $(root_colormap), not $colormap"
    xdpyinfo >/dev/null 2>&1 || fail "$arguments, $signal: the X server no longer answers"
    # A root window whose colormap is gone cannot be read (BadColor).
    xwd -root -silent >/dev/null 2>"$work/xwd.txt" \
        || fail "$arguments, $signal: xwd -root fails: $(cat "$work/xwd.txt")"
done <<'CASES'
--root|TERM|no
--root|INT|no
--root|KILL|no
run --window|TERM|yes
run|TERM|yes
run --blanket|INT|yes
CASES

[ "$failures" = 0 ] && echo "depth $depth: every signal stop left the server clean"
exit $((failures > 0))
