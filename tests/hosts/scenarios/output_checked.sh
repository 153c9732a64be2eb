#!/usr/bin/env bash
# What the whirlpane command writes to its standard output (its help, the name of a finished
# recording) is checked: a full disk (/dev/full) or a pipe closed by its reader fails the
# command with one line and status 1 where SIGPIPE is ignored (it ends the command by SIGPIPE
# where it is not), and a recording that was already whole stays in place, whole. The same
# for the listing of whirlpane-resources and the picture's name from whirlpane-picture.
#   output_checked.sh WHIRLPANE WHIRLPANE_RESOURCES ADDON WHIRLPANE_PICTURE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
resources=$2
addon=$3
picture=$4
make_home

# Runs the command with its standard output on `into` (file, full, closed-pipe) and SIGPIPE
# `pipe` (default, ignored); its stderr into $work/err; sets `status`.
run_into() {
    local into=$1 pipe=$2
    shift 2
    python3 - "$into" "$pipe" "$@" 2>"$work/err" <<'PY'
import os, signal, subprocess, sys
into, pipe, command = sys.argv[1], sys.argv[2], sys.argv[3:]
if into == "closed-pipe":
    reader, out = os.pipe()
    os.close(reader)
elif into == "full":
    out = os.open("/dev/full", os.O_WRONLY)
else:
    out = os.open(into, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
handler = signal.SIG_IGN if pipe == "ignored" else signal.SIG_DFL
child = subprocess.run(command, stdout=out, timeout=60,
                       preexec_fn=lambda: signal.signal(signal.SIGPIPE, handler))
sys.exit(child.returncode if child.returncode >= 0 else 128 - child.returncode)
PY
    status=$?
}

failures=0
# what is run (W: whirlpane) | standard output | SIGPIPE | exit status | what it says
cases=(
    "W --help|$work/out.txt|default|0|"
    "W --help|full|default|1|whirlpane: cannot write to the standard output: No space left on device"
    "W --help|closed-pipe|ignored|1|whirlpane: cannot write to the standard output: Broken pipe"
    "W --help|closed-pipe|default|141|"
    "W record REC --seconds 1|full|default|1|whirlpane: cannot write to the standard output: No space left on device"
    "W record REC --seconds 1|closed-pipe|ignored|1|whirlpane: cannot write to the standard output: Broken pipe"
    "$resources list $addon|full|default|1|whirlpane-resources: standard output: No space left on device"
    "$resources list $addon|closed-pipe|ignored|1|whirlpane-resources: standard output: Broken pipe"
    "$picture $work/picture.png --seed 1|full|default|1|whirlpane-picture: standard output: No space left on device"
)
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r command into pipe want says <<<"$row"
    n=$((n + 1))
    recording=$work/rec$n.gif
    command=${command//REC/$recording}
    command=${command/#W /$whirlpane }
    # shellcheck disable=SC2086
    run_into "$into" "$pipe" $command
    said=$(tr -d '\r' <"$work/err" | grep -v -e '^whirlpane: no settings stored in .* yet; using the defaults$' \
        -e '^recorded [0-9]* frames' -e '^$')
    if [ "$status" -ne "$want" ] || [ "$said" != "$says" ]; then
        echo "FAIL: $command into $into, SIGPIPE $pipe: status $status (not $want), said:"
        sed 's/^/    /' "$work/err"
        failures=$((failures + 1))
    fi
    if [[ $command == *" record "* ]]; then
        frames=$(identify -format '%n\n' "$recording" 2>/dev/null | head -n 1)
        if [ "${frames:-0}" -lt 20 ] || [ -n "$(ls "$work" | grep "^rec$n\.gif\.")" ]; then
            echo "FAIL: $command into $into: the recording is not whole and in place (${frames:-no} frames)"
            failures=$((failures + 1))
        fi
    fi
done
grep -q '^usage: whirlpane' "$work/out.txt" || { echo "FAIL: no help in a file"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "output checked: ok ($n cases)"
exit "$failures"
