#!/usr/bin/env bash
# A headless sway (wlroots' pixman renderer, no GPU, no Xwayland) for a test program, for as
# long as the program keeps this script's standard input open: it prints one line,
#   ready SOCKET IPC_SOCKET
# once sway takes clients (the socket's full path, for WAYLAND_DISPLAY, and sway's IPC
# socket, for swaymsg -s), or
#   skip REASON
# when sway is not installed, or "fail REASON" when it did not start or no user could be
# made for it, and ends sway and everything it made when its input closes,
# however the program ends. Sway refuses root: run as root, it runs sway as an ordinary user
# made for the occasion, whose folders the caller (root) reaches all the same.
#   headless_sway.sh WIDTHxHEIGHT
set -uo pipefail
size=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/test_users.sh
. "$here/../../support/test_users.sh" || { echo "fail the test users' helper is missing"; exit 0; }

for program in sway grim swaymsg; do
    command -v "$program" >/dev/null || { echo "skip $program is not installed"; exit 0; }
done

work=$(mktemp -d /tmp/whirlpane-sway-XXXXXX) || { echo "skip cannot make a folder"; exit 0; }
sway_pid=
cleanup() {
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
    remove_test_users
    rm -rf "$work"
}
trap 'cleanup || true' EXIT
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    make_user wl-targets "$work/home" >/dev/null 2>&1 \
        || { echo "fail cannot make a user for sway"; exit 0; }
    chown "$made_user:$made_user" "$work/run" "$work/home"
    run_as=(setpriv --reuid="$(id -u "$made_user")" --regid="$(id -g "$made_user")" --init-groups)
fi

# Windows float without borders, each where sway puts it; the caller asks sway where.
cat >"$work/sway.conf" <<CONFIG
output HEADLESS-1 resolution $size position 0 0
xwayland disable
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
CONFIG
chmod 644 "$work/sway.conf"

"${run_as[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 </dev/null &
sway_pid=$!
ready=no
for _ in $(seq 100); do
    if [ -S "$work/run/wayland-1" ] \
        && WAYLAND_DISPLAY="$work/run/wayland-1" grim -t ppm - >/dev/null 2>&1; then
        ready=yes
        break
    fi
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
done
ipc=$(ls "$work"/run/sway-ipc.*.sock 2>/dev/null | head -n 1)
if [ "$ready" != yes ] || [ -z "$ipc" ]; then
    echo "fail sway did not start: $(tail -n 3 "$work/sway.log" | tr '\n' ' ')"
    exit 0
fi
echo "ready $work/run/wayland-1 $ipc"
# Until the caller closes its end.
cat >/dev/null
