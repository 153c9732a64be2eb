# shellcheck shell=bash
# Sourced by the shell scenarios: what each of them needs before its own first step.
#
#   under_xvfb "SERVER ARGS" "$@"   runs this script again under a private Xvfb, once
#   make_work [TEMPLATE]            $work: a new folder (mktemp's TEMPLATE), removed at exit
#   make_home [TEMPLATE]            the same, with HOME, XDG_CONFIG_HOME and XDG_DATA_HOME in it
#   open_work_to_users              $work open to the users the test makes (test_users.sh,
#                                   loaded here), who are removed at exit
#   on_exit COMMAND                 COMMAND evaluated at exit, before those registered earlier
#   stop_jobs                       ends this shell's background jobs that still run
#   stop_at_exit NAME...            at exit, ends the processes whose pids the variables hold
#   fail MESSAGE                    "FAIL: MESSAGE", then ends the script (see below)
#   wait_for WHAT COMMAND...        until COMMAND succeeds, ten seconds at most, else fail WHAT
#   ends_within PID TENTHS          whether the process ends within TENTHS tenths of a second
#   shot FILE                       a screenshot of the X screen
#   lit_share / measure / above     what a screenshot shows, and comparing the numbers
#
# $support is this folder, for the helpers beside this file.

support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

under_xvfb() {
    local server=$1
    shift
    if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
        export WHIRLPANE_UNDER_XVFB=1
        exec "$support/with_xvfb.sh" -s "$server" "$0" "$@"
    fi
}

# Clean-ups run last registered first, so that what was started inside $work ends before the
# folder goes. A failing clean-up does not stop the others.
exit_actions=()
on_exit() { exit_actions=("$1" "${exit_actions[@]}"); }
run_exit_actions() {
    local action
    for action in "${exit_actions[@]}"; do
        eval "$action" || true
    done
}
trap run_exit_actions EXIT

# Only jobs still running: a pid that was reaped may be another program's now.
stop_jobs() {
    local pid
    for pid in $(jobs -rp); do kill "$pid" 2>/dev/null || true; done
}

stop_at_exit() {
    local name
    for name in "$@"; do
        on_exit "[ -z \"\${$name:-}\" ] || kill \"\$$name\" 2>/dev/null || true"
    done
}

make_work() {
    work=$(mktemp -d ${1:+"$1"}) || { echo "FAIL: cannot make a work folder"; exit 1; }
    on_exit 'rm -rf "$work"'
}

make_home() {
    make_work "$@"
    export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
}

open_work_to_users() {
    # shellcheck source=test_users.sh
    source "$support/test_users.sh"
    on_exit remove_test_users
    chmod 755 "$work"
}

# fail ends the script with status 1 unless fail_goes_on is set: then it counts into
# $failures and the script goes on to its next case. A scenario may define fail_where (what
# follows "FAIL" to say which case failed: " at depth 24", ": $case") and fail_report (what
# to show after the message: the command's output, a log).
failures=0
fail_goes_on=
fail_where() { :; }
fail_report() { :; }
fail() {
    echo "FAIL$(fail_where): $*"
    fail_report || true
    if [ -n "$fail_goes_on" ]; then
        failures=$((failures + 1))
    else
        exit 1
    fi
}
# show_logs: the last lines of every log in $work, for a failure's report.
show_logs() {
    local log
    for log in "$work"/*.log; do
        echo "--- $log"
        tail -n 20 "$log"
    done
}
# said FILE: a program's messages, indented under the failure; nothing when it said nothing.
said() {
    [ -s "$1" ] || return 0
    sed 's/^/    said: /' "$1"
}

wait_for() {
    local what=$1
    shift
    for _ in $(seq 1 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "$what"
}

ends_within() {
    local pid=$1 tenths=$2
    for _ in $(seq "$tenths"); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$pid" 2>/dev/null
}

# At 8 bits (PseudoColor) the screen is read through the colormap installed on it (xwd
# -icmap), which is what such a display shows; import reads it through the root window's
# own. ImageMagick reads 16-bit XWD files a little off (black as 8,0,8), so import is the
# default. shot_through_colormap=1 chooses xwd.
shot_through_colormap=
shot() {
    if [ -n "$shot_through_colormap" ]; then
        xwd -root -silent -icmap | convert xwd:- "$1"
    else
        import -window root "$1"
    fi
}

# lit_share IMAGE [GEOMETRY]: the share of the pixels (of that part) that are not black.
lit_share() {
    convert "$1" ${2:+-crop "$2" +repage} -fill white +opaque black -format '%[fx:mean]' info:
}
# measure IMAGE GEOMETRY FX: ImageMagick's value of FX over that part of the image.
measure() { convert "$1" -crop "$2" +repage -format "%[fx:$3]" info:; }
# above A B: A is greater than B, as numbers with a fraction.
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
