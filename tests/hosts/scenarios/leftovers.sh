#!/usr/bin/env bash
# A recording killed with SIGKILL leaves its temporary file beside its target; the next
# recording of that target removes it, but not the temporary file of a recording of that
# target that is still running.
#   leftovers.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
make_home
# Only jobs still running: a pid that was reaped may be another program's now.
on_exit 'for pid in $(jobs -rp); do kill -KILL "$pid" 2>/dev/null; done'
unset DISPLAY WAYLAND_DISPLAY
target=$work/out.gif
fail_report() { ls -la "$work"; }
temporaries() { find "$work" -maxdepth 1 -name 'out.gif.whirlpane-*' -printf '%f\n' | sort; }
# The temporary file that appears beside the target and is not among those given.
new_temporary() {
    local found
    for _ in $(seq 200); do
        found=$(comm -13 <(echo "$1") <(temporaries) | grep . | head -1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.05
    done
    return 1
}
long_recording() {
    "$whirlpane" record "$target" --seconds 600 >/dev/null 2>"$work/err-$1.txt" &
}

long_recording killed
killed_pid=$!
killed=$(new_temporary "") || fail "the first recording made no temporary file"
kill -KILL "$killed_pid"
wait "$killed_pid" 2>/dev/null
[ -f "$work/$killed" ] || fail "SIGKILL left no temporary file: the test shows nothing"
[ ! -e "$target" ] || fail "a killed recording took the target's name"
# Unchanged for a while: its writer is gone for good.
sleep 2.5

long_recording running
running_pid=$!
running=$(new_temporary "$killed") || fail "the second recording made no temporary file"
[ ! -e "$work/$killed" ] || fail "the next recording left the killed one's $killed in place"

# A short recording of the same target meanwhile: whole, and the running one's file kept.
"$whirlpane" record "$target" --seconds 0.2 >/dev/null 2>"$work/err-short.txt" \
    || fail "the short recording failed: $(cat "$work/err-short.txt")"
[ -f "$work/$running" ] || fail "the temporary file of a running recording was removed"

kill -TERM "$running_pid"
wait "$running_pid" 2>/dev/null
[ "$(head -c 6 "$target")" = GIF89a ] || fail "the running recording, ended, left no GIF"
[ -z "$(temporaries)" ] || fail "left beside the target: $(temporaries)"
echo "leftovers: ok"
