#!/usr/bin/env bash
# Nothing outlives a run of the saver. As an ordinary user made for the test, on an Xvfb of
# its own, the user's processes are listed before and after each of run, run --window,
# --root, config and the hack under the real XScreenSaver; none may be left that was not
# there before. Once with no D-Bus session bus at all (where libdbus would start one for SDL
# and leave it running) and once inside a session bus of its own.
#   nothing_left_running.sh WHIRLPANE
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$(realpath "$1")

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to make an ordinary user whose processes can be counted"
    exit 0
fi
make_work /tmp/whirlpane-left-XXXXXX
open_work_to_users
make_user wp-left "$work"
user=$made_user
make_reachable "$work/bin" "$whirlpane" "$support/with_xvfb.sh"
whirlpane=${reachable[0]} with_xvfb=${reachable[1]}

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs as the user, inside the X server (and the session bus, if any). Prints one line for
# each mode: its name, how many processes the user had before and after, and what was left.
set -u
cd "$HOME"
# The user's processes but this script's own shells and tools of the moment and those that
# have ended but are not reaped yet; XScreenSaver's own helpers come and go as it pleases,
# and are its business.
processes() {
    ps -u "$USER" -o pid=,stat=,comm= \
        | awk '$2 !~ /^Z/ && $3 !~ /^(inside\.sh|bash|ps|awk|sort|sleep|xscreensaver.*)$/ { print $1, $3 }' \
        | sort
}
whirlpane_running() {
    local pid
    for pid in $(pgrep -u "$USER" -x whirlpane); do
        case "$(ps -o stat= -p "$pid" 2>/dev/null)" in
        Z* | "") ;;
        *) return 0 ;;
        esac
    done
    return 1
}
# settle: until no whirlpane runs, for at most five seconds, and a moment more for anything
# it started to show.
settle() {
    for _ in $(seq 50); do
        whirlpane_running || break
        sleep 0.1
    done
    sleep 0.5
}
# around NAME COMMAND...: the command, with the processes before and after it.
around() {
    local name=$1 before after left
    shift
    before=$(processes)
    "$@" >>"$HOME/runs.log" 2>&1 || echo "$name: status $?" >>"$HOME/runs.log"
    settle
    after=$(processes)
    left=$(comm -13 <(echo "$before") <(echo "$after"))
    echo "$name|$(wc -l <<<"$before")|$(wc -l <<<"$after")|$(awk 'NF { printf "%s ", $2 }' <<<"$left")"
    # What one run left would hide what the next leaves (a bus, once started, is found).
    # SIGKILL: a child may have been started with SIGTERM blocked.
    [ -z "$left" ] || kill -KILL $(awk '{ print $1 }' <<<"$left") 2>/dev/null || true
}
under_xscreensaver() {
    xscreensaver-command -activate >/dev/null 2>&1 || return 1
    for _ in $(seq 100); do
        whirlpane_running && break
        sleep 0.1
    done
    whirlpane_running || { echo "the hack never started"; return 1; }
    sleep 1
    xscreensaver-command -deactivate >/dev/null
}

around run whirlpane run --seconds 1
around window whirlpane run --window --seconds 1
around root whirlpane --root --seconds 1
around config whirlpane config --seconds 2

# XScreenSaver, with Whirlpane its one hack, running before and after.
printf 'mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\ntimeout: 0:30:00\ndpmsEnabled: False\n' \
    >"$HOME/.xscreensaver"
whirlpane xscreensaver >>"$HOME/runs.log"
xscreensaver -no-splash >"$HOME/xscreensaver.log" 2>&1 &
for _ in $(seq 1 200); do
    xscreensaver-command -version >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 0.5
around xscreensaver under_xscreensaver
xscreensaver-command -exit >/dev/null 2>&1 || true
INSIDE
chmod 755 "$work/inside.sh"
chown -R "$user:" "$work"

failures=0
for bus in none session; do
    runner=()
    [ "$bus" = session ] && runner=(dbus-run-session --)
    rm -f "$work/runs.log"
    as_user "$user" env -i HOME="$work" USER="$user" PATH="$(dirname "$whirlpane"):/usr/bin:/bin" LANG=C.UTF-8 \
        "$with_xvfb" -s "-screen 0 1024x768x24" "${runner[@]}" "$work/inside.sh" >"$work/counts" \
        2>"$work/inside.err" || true
    [ "$(wc -l <"$work/counts")" -eq 5 ] || {
        echo "FAIL: bus $bus: the runs did not all happen:"
        cat "$work/counts" "$work/inside.err" "$work/runs.log" 2>/dev/null | sed 's/^/    /'
        failures=$((failures + 1))
        continue
    }
    while IFS='|' read -r name before after left; do
        if [ -n "$left" ]; then
            echo "FAIL: bus $bus: $name left running: $left ($before processes before, $after after)"
            failures=$((failures + 1))
        else
            echo "bus $bus: $name: $before processes before, $after after"
        fi
    done <"$work/counts"
    if grep -q 'status\|never started' "$work/runs.log"; then
        echo "FAIL: bus $bus: a run failed:"
        sed 's/^/    /' "$work/runs.log"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "nothing left running: ok"
exit "$failures"
