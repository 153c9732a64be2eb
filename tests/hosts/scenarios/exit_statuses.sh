#!/usr/bin/env bash
# The exit statuses the man page promises, for each mode of the command: 0 when the saver ran
# and stopped, 1 when it could not run (an add-on that is not one; for a hack, a window it
# is given and cannot have), 3 when there is no display. (A wrong command line, status 2,
# is command_line.sh's.)
#   exit_statuses.sh WHIRLPANE X_WINDOW
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1 x_window=$2
under_xvfb "-screen 0 1024x768x24" "$@"
make_work
failures=0

# A window of someone else's, and the id of one that is gone.
coproc window { "$x_window" 320 240; }
window_pid=$window_PID
read -r live <&"${window[0]}"
coproc gone_window { "$x_window" 320 240; }
gone_pid=$gone_window_PID
read -r gone <&"${gone_window[0]}"
echo quit >&"${gone_window[1]}"
wait "$gone_pid" 2>/dev/null

# mode | the display (X: the test's server, NONE: none at all) | status | what it says
cases=(
    "run --seconds 1|X|0|"
    "run --window --seconds 1|X|0|"
    "run --blanket --seconds 1|X|0|"
    "config --seconds 1|X|0|"
    "record OUT.png --seconds 0.05|NONE|0|"
    "--root --seconds 1|X|0|"
    "--root --window-id $live --seconds 1|X|0|"
    "run --seconds 1 --addon /dev/null|X|1|cannot open the add-on \"/dev/null\""
    "config --seconds 1 --addon /dev/null|X|1|cannot open the add-on \"/dev/null\""
    "record OUT.gif --seconds 1 --addon /dev/null|NONE|1|cannot open the add-on \"/dev/null\""
    "--root --seconds 1 --addon /dev/null|X|1|cannot open the add-on \"/dev/null\""
    "--root --window-id $gone --seconds 1|X|1|cannot take the display"
    "run --seconds 1|NONE|3|no display"
    "run --window --seconds 1|NONE|3|no display"
    "run --blanket --seconds 1|NONE|3|no display"
    "config --seconds 1|NONE|3|no display"
)
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r args display want says <<<"$row"
    n=$((n + 1))
    home=$work/home$n
    mkdir -p "$home"
    args=${args//OUT/$home/out}
    environment=()
    [ "$display" = NONE ] && environment+=(-u DISPLAY -u WAYLAND_DISPLAY)
    environment+=(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data")
    # shellcheck disable=SC2086
    out=$(env "${environment[@]}" timeout -k 5 30 "$whirlpane" $args 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne "$want" ] || ! grep -qF -- "$says" <<<"$out"; then
        echo "FAIL: '$args' (display: $display): status $status, not $want; said:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    fi
done
echo quit >&"${window[1]}"
wait "$window_pid" 2>/dev/null

[ "$failures" -eq 0 ] || exit 1
echo "every exit status, in every mode: ok ($n cases)"
