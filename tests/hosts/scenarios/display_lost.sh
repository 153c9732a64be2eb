#!/usr/bin/env bash
# The X server killed under a running whirlpane, in each of its modes: the process ends within
# a few seconds, with status 1 and one line on stderr that names the display it lost, nothing
# else (no sanitizer report, no core), and the stored settings as they were. And under the
# add-on run as a program, while its alert is up: it ends the same way, and the file stays
# where it is.
#   display_lost.sh WHIRLPANE ADDON X_WINDOW_TOOL SETTINGS_FILE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
addon=$2
tool=$3
settings=$4

make_home
server=""
helper=""
pid=""
cleanup() {
    for process in $pid $helper $server; do
        kill -9 "$process" 2>/dev/null
    done
}
on_exit cleanup
unset WAYLAND_DISPLAY
fail_goes_on=1
fail_where() { echo " ($case)"; }
fail_report() { sed 's/^/    | /' "$work/err.txt" 2>/dev/null; }

# Up to so many seconds for a condition, polled every 0.05 s.
within() {
    local seconds=$1 _
    shift
    for _ in $(seq 1 $((seconds * 20))); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# A server of its own for each case, since each case kills it. Xvfb picks a free display
# number and writes it once it takes clients. -noreset: a server resetting after one
# client turns the next away for a moment.
start_server() {
    : >"$work/display"
    Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -noreset 4>"$work/display" 2>/dev/null &
    server=$!
    within 10 grep -qx '[0-9]\+' "$work/display" || return 1
    export DISPLAY=":$(cat "$work/display")"
}

# XScreenSaver's side: a window of someone else's, white until the saver draws into it. It
# lives as long as its standard input stays open.
start_foreign_window() {
    rm -f "$work/in" "$work/id"
    mkfifo "$work/in"
    "$tool" 400 300 <"$work/in" >"$work/id" 2>/dev/null &
    helper=$!
    exec 3>"$work/in"
    within 10 grep -q '^0x' "$work/id"
}
stop_foreign_window() {
    exec 3>&-
    kill -9 "$helper" 2>/dev/null
    wait "$helper" 2>/dev/null
    helper=""
}
drawn_into() {
    local darkest
    import -window "$(head -n1 "$work/id")" "$work/shot.png" 2>/dev/null || return 1
    darkest=$(convert "$work/shot.png" -format '%[fx:minima]' info:) || return 1
    awk -v d="$darkest" 'BEGIN { exit !(d < 0.5) }'
}
mapped() { xwininfo -name "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
stopped() { ! kill -0 "$pid" 2>/dev/null; }

# The program and its arguments; what shows that it runs (a window's title, or the foreign
# window drawn into); the status it ends with.
cases=(
    "whirlpane run|Whirlpane|1"
    "whirlpane run --window|Whirlpane|1"
    "whirlpane run --blanket|Whirlpane|1"
    "whirlpane run --window-id|foreign|1"
    "whirlpane config|Whirlpane Settings|1"
    "whirlpane config --blanket|Whirlpane Settings|1"
    "Whirlpane|Whirlpane|1"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r case shows expected_status <<<"$entry"
    failed_before=$failures
    rm -rf "$work/config"
    mkdir -p "$work/config/whirlpane"
    cp "$settings" "$work/config/whirlpane/settings"
    if ! start_server; then
        fail "Xvfb did not start"
        continue
    fi
    read -r -a args <<<"$case"
    program=${args[0]}
    args=("${args[@]:1}")
    if [ "$shows" = foreign ]; then
        if ! start_foreign_window; then
            fail "the foreign window did not appear"
            continue
        fi
        args+=("$(head -n1 "$work/id")")
    fi

    if [ "$program" = whirlpane ]; then
        "$whirlpane" "${args[@]}" </dev/null >"$work/out.txt" 2>"$work/err.txt" &
    else
        # A copy, launched where it does not live: it asks whether to move into its folder.
        cp "$addon" "$work/$program"
        "$work/$program" </dev/null >"$work/out.txt" 2>"$work/err.txt" &
    fi
    pid=$!
    if [ "$shows" = foreign ]; then
        within 10 drawn_into || fail "the saver did not draw into the foreign window"
    else
        within 10 mapped "$shows" || fail "no window \"$shows\" on the screen"
    fi
    # The saver's threads at work, or the panel or the alert waiting for the user.
    sleep 0.5

    kill -9 "$server"
    wait "$server" 2>/dev/null
    server=""
    if ! within 5 stopped; then
        fail "still running 5 s after its X server was killed"
        kill -9 "$pid"
    fi
    status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq "$expected_status" ] || fail "ended with status $status, not $expected_status"
    line="$program: lost the X display \"$DISPLAY\": the connection to the X server has closed"
    [ "$(cat "$work/err.txt")" = "$line" ] || fail "stderr is not the one line: $line"
    if [ "$program" = whirlpane ]; then
        cmp -s "$settings" "$work/config/whirlpane/settings" || fail "the stored settings changed"
        [ "$(ls -A "$work/config/whirlpane")" = settings ] \
            || fail "files beside the settings: $(ls -A "$work/config/whirlpane" | tr '\n' ' ')"
    else
        [ -x "$work/$program" ] || fail "the add-on moved without being asked to"
    fi
    [ -n "$helper" ] && stop_foreign_window
    [ "$failures" -eq "$failed_before" ] && echo "$case: ended with status $status, as it should"
done

[ "$failures" -eq 0 ] || exit 1
echo "display lost: ok"
