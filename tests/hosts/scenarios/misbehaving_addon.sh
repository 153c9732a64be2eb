#!/usr/bin/env bash
# The whirlpane command with add-ons that answer it wrongly, on an X server of its own: a null
# screen saver, one that fails InitCheck, StartSaver or SaveState, a Blanket module_cleanup
# that hands back no block or one of another size. Each is said in one line naming the
# add-on and the call, the command fails with status 1 (not a crash), and nothing is stored.
# One that opens no screen cannot hold up a recording: it ends when the recording would have.
# And one that takes long to load: SIGTERM, SIGINT or SIGHUP still ends every mode at once,
# by that signal, before the command has started anything of its own.
#   misbehaving_addon.sh WHIRLPANE FOLDER_OF_THE_FAKE_ADDONS
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
fakes=$2
under_xvfb "-screen 0 1024x768x24" "$@"
make_work

failures=0
# fault (the fake add-on) | interface flag | command | exit status | what it says
cases=(
    "well-behaved||run --window --seconds 1|0|"
    "well-behaved|--blanket|run --window --seconds 1|0|"
    "null-saver||run --window --seconds 1|1|made no screen saver (instantiate_screen_saver returned null)"
    "null-saver||config --seconds 1|1|made no screen saver (instantiate_screen_saver returned null)"
    "null-saver||record OUT.gif --seconds 1|1|made no screen saver (instantiate_screen_saver returned null)"
    "well-behaved||record OUT.gif --seconds 1|1|opened no screen within the recording's length (1 s): nothing was recorded"
    "well-behaved|--blanket|record OUT.png --seconds 0.5|1|opened no screen within the recording's length (0.5 s): nothing was recorded"
    "init-fails||run --window --seconds 1|1|could not set up its screen saver (InitCheck returned -1)"
    "init-fails||config --seconds 1|1|could not set up its screen saver (InitCheck returned -1)"
    "start-refused||run --window --seconds 1|1|refused to start saving (StartSaver returned -1)"
    "save-fails||run --window --seconds 1|1|could not give its settings back (SaveState returned -1); the stored settings are unchanged"
    "save-fails||config --seconds 1|1|could not give its settings back (SaveState returned -1); the stored settings are unchanged"
    "cleanup-null|--blanket|run --window --seconds 1|1|handed back no settings (module_cleanup gave a null block)"
    "cleanup-null|--blanket|config --seconds 1|1|handed back no settings (module_cleanup gave a null block)"
    "cleanup-size|--blanket|run --window --seconds 1|1|handed back settings of 4 bytes, not 12 (module_cleanup)"
)
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r fault flag command want says <<<"$row"
    n=$((n + 1))
    home=$work/home$n
    mkdir -p "$home"
    addon=$fakes/libmisbehaving-$fault.so
    command=${command//OUT/$home/out}
    # shellcheck disable=SC2086
    out=$(HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        timeout -k 5 30 "$whirlpane" $command $flag --addon "$addon" 2>&1 >/dev/null)
    status=$?
    said=$(grep -v -e '^whirlpane: no settings stored in .* yet; using the defaults$' <<<"$out")
    expected=${says:+whirlpane: the add-on \"$addon\" $says}
    if [ "$status" -ne "$want" ] || [ "$said" != "$expected" ]; then
        echo "FAIL: $fault ${flag:+$flag }$command: status $status (not $want), said:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    fi
    if [ "$want" -ne 0 ] && [ -e "$home/config/whirlpane/settings" ]; then
        echo "FAIL: $fault ${flag:+$flag }$command: settings were stored"
        failures=$((failures + 1))
    fi
done
# Job control, so that the command in the background keeps SIGINT.
set -m
slow=$fakes/libmisbehaving-slow-to-load.so
for signal in TERM INT HUP; do
    for command in "run --window" "record $work/slow.gif" "config" "--root"; do
        n=$((n + 1))
        # shellcheck disable=SC2086
        HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
            "$whirlpane" $command --addon "$slow" 2>/dev/null &
        pid=$!
        sleep 0.3
        kill -s "$signal" "$pid"
        for _ in $(seq 1 30); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: SIG$signal while $command loads its add-on: still running 3 s later"
            kill -KILL "$pid"
            failures=$((failures + 1))
        fi
        wait "$pid"
        status=$?
        want=$((128 + $(kill -l "$signal")))
        if [ "$status" -ne "$want" ]; then
            echo "FAIL: SIG$signal while $command loads its add-on: status $status, not $want"
            failures=$((failures + 1))
        fi
    done
done

[ "$failures" -eq 0 ] && echo "misbehaving add-ons: ok ($n cases)"
exit "$failures"
