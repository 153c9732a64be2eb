# shellcheck shell=bash
# Sourced after lib.sh and test_users.sh: a headless sway (wlroots' pixman renderer, no GPU),
# run as an ordinary user since sway refuses root, with its home and runtime folders in $work.
#
#   start_sway USER   starts sway on $work/sway.conf and waits until grim can read it; sets
#                     as_user_env (a command prefix: USER with nothing of the caller's
#                     environment), wayland (the same inside the compositor, with the XDG
#                     folders and a sanitizer's options) and sway_pid. sway ends at exit.
#   need_sway PROGRAM...    a scenario's start: skipped (77) unless run as root, which makes
#                           the user sway runs as; failed unless sway and each PROGRAM are
#                           installed
#   floating_sway_conf      $work/sway.conf: one 1280 x 1024 output, windows floating where
#                           sway centres them, without borders
#   as_wayland COMMAND...   the command as USER inside the compositor
#   sway_shot NAME          grim's picture of every output, as $work/NAME.png

need_sway() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: needs root to make an ordinary user for sway, which refuses to run as root"
        exit 77
    fi
    local program
    for program in sway "$@"; do
        command -v "$program" >/dev/null || { echo "FAIL: $program is not installed"; exit 1; }
    done
}

floating_sway_conf() {
    cat >"$work/sway.conf" <<'CONFIG'
output HEADLESS-1 resolution 1280x1024 position 0 0
xwayland disable
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
CONFIG
}

start_sway() {
    local user=$1 variable
    mkdir -m 700 "$work/home" "$work/run"
    chown "$user:$user" "$work/home" "$work/run"
    # A leak checker's suppressions take those of SDL's Wayland driver too.
    if [[ "${LSAN_OPTIONS:-}" =~ (^|:)suppressions=([^:]*) ]]; then
        cat "${BASH_REMATCH[2]}" "$support/../sanitizers/wayland-lsan.supp" >"$work/lsan.supp"
        chmod 644 "$work/lsan.supp"
        LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[2]}/suppressions=$work/lsan.supp}
    fi
    local sanitizers=()
    for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
        [ -n "${!variable:-}" ] && sanitizers+=("$variable=${!variable}")
    done
    # A command, not a function, so that $! of one started in the background is its own pid.
    as_user_env=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups
        env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin)
    wayland=("${as_user_env[@]}" WAYLAND_DISPLAY=wayland-1 XDG_CONFIG_HOME="$work/home/config"
        XDG_DATA_HOME="$work/home/data" "${sanitizers[@]}")

    "${as_user_env[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    on_exit 'kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null'
    for _ in $(seq 100); do
        [ -S "$work/run/wayland-1" ] && as_wayland grim -t ppm - >/dev/null 2>&1 && return 0
        kill -0 "$sway_pid" 2>/dev/null || fail "sway did not start"
        sleep 0.1
    done
}
as_wayland() { "${wayland[@]}" "$@"; }
# grim writes where the user may, and the picture is copied out beside the others.
sway_shot() { as_wayland grim "$work/home/$1.png" && cp "$work/home/$1.png" "$work/$1.png"; }
