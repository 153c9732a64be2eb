#!/usr/bin/env bash
# The hack under the real XScreenSaver, activated and deactivated again and again: on each
# deactivation XScreenSaver stops it with SIGTERM and takes the window it drew in down around
# it. Every run of the hack must end cleanly, by itself with status 0 (its window gone first)
# or by that SIGTERM, and say nothing on stderr: an X error about a window that is not the
# hack's own must not end it through Xlib's default handler. Each run goes through
# record-exit, which notes how it ended.
#   xscreensaver_cycles.sh WHIRLPANE RECORD_EXIT DEPTH [CYCLES]
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$(realpath -s "$1") record_exit=$2 depth=$3 cycles=${4:-20}
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to make an ordinary user for XScreenSaver"
    exit 0
fi

make_work /tmp/whirlpane-cycles-XXXXXX
open_work_to_users
make_user wp-cycle "$work" || exit 1
user=$made_user
# XScreenSaver runs the hack as the user: both programs where the user reaches them.
make_reachable "$work/bin" "$whirlpane" "$record_exit" "$support/with_xvfb.sh" || exit 1
whirlpane=${reachable[0]} record_exit=${reachable[1]} with_xvfb=${reachable[2]}
mkdir "$work/runs"
cat >"$work/hack" <<HACK
#!/bin/sh
exec "$record_exit" "$work/runs/ends" "$whirlpane" "\$@" 2>"$work/runs/stderr.\$\$"
HACK
chmod 755 "$work/hack"
cat >"$work/.xscreensaver" <<CONFIG
mode: one
selected: 0
fade: False
unfade: False
splash: False
lock: False
timeout: 0:30:00
cycle: 0:00:00
dpmsEnabled: False
programs: $work/hack --root \\n
CONFIG

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs as the user, inside the X server.
cd "$HOME"
cycles=$1
ends() { [ -f runs/ends ] && wc -l <runs/ends || echo 0; }
# Started: a stderr file per run of the hack.
starts() { find runs -name 'stderr.*' | wc -l; }
xscreensaver -no-splash -verbose >"$HOME/xscreensaver.log" 2>&1 &
for _ in $(seq 1 200); do
    xscreensaver-command -version >/dev/null 2>&1 && break
    sleep 0.1
done
for cycle in $(seq 1 "$cycles"); do
    before=$(starts)
    for _ in $(seq 1 20); do
        xscreensaver-command -activate >/dev/null 2>&1 && break
        sleep 0.2
    done
    # A sanitizer's build on a loaded machine takes seconds to start.
    for _ in $(seq 1 200); do
        [ "$(starts)" -gt "$before" ] && break
        sleep 0.05
    done
    # Drawing for a moment, then gone again.
    sleep 0.3
    xscreensaver-command -deactivate >/dev/null 2>&1 || true
    for _ in $(seq 1 100); do
        [ "$(ends)" -ge "$(starts)" ] && break
        sleep 0.05
    done
done
xscreensaver-command -exit >/dev/null 2>&1 || true
sleep 0.3
echo done >"$HOME/result"
INSIDE
chmod 755 "$work/inside.sh"
chown -R "$user" "$work"

# shellcheck source=xscreensaver_gl_probe.sh
. "$(dirname "$0")/xscreensaver_gl_probe.sh"
answer_gl_probe "$depth" "$work"
"${gl_probe_namespace[@]}" runuser -u "$user" -- env -i HOME="$work" USER="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 "$with_xvfb" -s "-screen 0 1280x1024x$depth" "$work/inside.sh" "$cycles"

fail_goes_on=1
fail_where() { echo " at depth $depth"; }
[ "$(cat "$work/result" 2>/dev/null)" = done ] || fail "the cycles did not finish"
runs=$(find "$work/runs" -name 'stderr.*' | wc -l)
[ "$runs" -ge "$cycles" ] || fail "only $runs runs of the hack in $cycles cycles"
ended=$(wc -l <"$work/runs/ends" 2>/dev/null || echo 0)
[ "$ended" -eq "$runs" ] || fail "$runs runs of the hack, $ended of them ended"
bad=$(grep -v -E ' (exited 0|killed by SIGTERM)$' "$work/runs/ends" || true)
[ -z "$bad" ] || fail "$(wc -l <<<"$bad") runs did not end cleanly: $(head -n 3 <<<"$bad" | tr '\n' ';')"
for said in "$work"/runs/stderr.*; do
    if [ -s "$said" ]; then
        fail "$(find "$work/runs" -name 'stderr.*' -size +0 | wc -l) runs said something, such as: $(head -c 300 "$said")"
        break
    fi
done
if [ "$failures" -gt 0 ]; then
    echo "--- XScreenSaver's log (the end):"
    tail -n 30 "$work/xscreensaver.log" 2>/dev/null || true
    exit 1
fi
echo "depth $depth: $runs runs of the hack in $cycles cycles, each ended cleanly and said nothing ($(grep -c 'exited 0' "$work/runs/ends" || true) by themselves)"
