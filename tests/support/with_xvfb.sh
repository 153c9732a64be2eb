#!/bin/bash
# Runs a command under a private Xvfb: with_xvfb.sh [-s "SERVER ARGS"] COMMAND [ARGS...]
# The server picks its own display number (-displayfd), so runs started at the
# same moment never fight over one number the way xvfb-run -a does. Clients get
# DISPLAY and XAUTHORITY; the exit status is the command's. The server and its
# files go away however the command ends.
set -u

server_args=""
if [ "${1:-}" = "-s" ]; then
    [ $# -ge 2 ] || { echo "with_xvfb.sh: -s needs the server arguments" >&2; exit 2; }
    server_args=$2
    shift 2
fi
[ $# -ge 1 ] || { echo "usage: with_xvfb.sh [-s \"SERVER ARGS\"] COMMAND [ARGS...]" >&2; exit 2; }

start_seconds=10
dir=$(mktemp -d "${TMPDIR:-/tmp}/with_xvfb.XXXXXX") || exit 1
server_pid=""
command_pid=""

stop_server() {
    if [ -n "$server_pid" ]; then
        kill -TERM "$server_pid" 2>/dev/null
        # Xvfb removes its lock and socket on TERM; give it a moment, then insist.
        for _ in $(seq 50); do
            kill -0 "$server_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$server_pid" 2>/dev/null
        wait "$server_pid" 2>/dev/null
        server_pid=""
    fi
    rm -rf "$dir"
}
trap stop_server EXIT

# A signal to us goes on to the command; its status then ends the run.
forward() {
    if [ -n "$command_pid" ]; then
        kill "-$1" "$command_pid" 2>/dev/null
    else
        trap - "$1"
        stop_server
        kill "-$1" $$
    fi
}
for sig in TERM INT HUP; do
    trap "forward $sig" "$sig"
done

# add_cookie NUMBER: the cookie for display NUMBER at any host name (FamilyWild),
# so a changed host name does not lock our own clients out.
add_cookie() {
    rm -f "$dir/one" "$dir/wild" && : >"$dir/one" &&
        xauth -q -f "$dir/one" add ":$1" . "$cookie" &&
        xauth -q -f "$dir/one" nlist | sed -e 's/^..../ffff/' >"$dir/wild" &&
        xauth -q -f "$XAUTHORITY" nmerge "$dir/wild" &&
        rm -f "$dir/one" "$dir/wild" ||
        { echo "with_xvfb.sh: cannot write the cookie" >&2; exit 1; }
}
cookie=$(mcookie) || { echo "with_xvfb.sh: mcookie failed" >&2; exit 1; }
export XAUTHORITY="$dir/Xauthority"
: >"$XAUTHORITY" || exit 1
# The server takes every cookie in its file whatever the display number; clients
# look one up by number, so theirs is added once the server has picked it.
add_cookie 0

# shellcheck disable=SC2086  # the server arguments are words, as with xvfb-run -s
: >"$dir/display" || exit 1
# -noreset: a server that resets as its last client leaves turns new clients
# away for a moment, and test scripts run one client after another.
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$XAUTHORITY" $server_args \
    3>"$dir/display" </dev/null >"$dir/server.log" 2>&1 &
server_pid=$!

number=""
for _ in $(seq $((start_seconds * 20))); do
    # The number is written, with a newline, once the server takes clients;
    # read succeeds only on a whole line.
    if read -r number <"$dir/display"; then
        break
    fi
    number=""
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
done
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    if kill -0 "$server_pid" 2>/dev/null; then
        echo "with_xvfb.sh: Xvfb did not start within $start_seconds seconds" >&2
    else
        echo "with_xvfb.sh: Xvfb exited before it took clients" >&2
    fi
    tail -n 5 "$dir/server.log" | sed -e 's/^/  Xvfb: /' >&2
    exit 1
fi
add_cookie "$number"
export DISPLAY=":$number"
# For a benchmark that counts what the server itself used.
export WHIRLPANE_XVFB_PID=$server_pid

# In the background so that a signal reaches our trap at once; stdin stays ours.
"$@" <&0 &
command_pid=$!
while :; do
    wait "$command_pid"
    status=$?
    # wait returns early when a trapped signal arrives; go on until the command ends.
    kill -0 "$command_pid" 2>/dev/null || break
done
command_pid=""
exit "$status"
