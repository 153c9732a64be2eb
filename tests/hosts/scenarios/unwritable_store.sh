#!/usr/bin/env bash
# `whirlpane config` with a settings store it cannot write, on an X server of its own: a slider
# moved with the keys and the window closed as a window manager closes it. Where the store
# cannot be written (a read-only folder, a read-only home with no folder yet, a full disk) the
# command says so in one line naming the file and the reason, and fails; the old store stays
# byte for byte and no temporary file is left. A recording on a full disk fails the same way,
# and the saver with a store it cannot read runs on the defaults after one line of warning.
#
# As root the cases run as an ordinary user made for the test, since root writes through
# read-only folders. A full disk is a file size limit (prlimit --fsize): writes past it fail
# with EFBIG.
#   unwritable_store.sh WHIRLPANE X_CLOSE
set -uo pipefail
# As another user this script is a copy, with a copy of the library beside it.
lib=$(dirname "$0")/../../support/lib.sh
[ -e "$lib" ] || lib=$(dirname "$0")/lib.sh
# shellcheck source=../../support/lib.sh
source "$lib"
whirlpane=$1
close=$2

if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    make_work
    open_work_to_users
    # The cases leave folders read-only.
    on_exit 'chmod -R u+rwX "$work" 2>/dev/null'
    as_user=()
    script=$0
    with_xvfb=$support/with_xvfb.sh
    if [ "$(id -u)" -eq 0 ]; then
        make_user wp-store "$work" || exit 1
        # This script too runs as the user, inside the X server.
        make_reachable "$work/bin" "$whirlpane" "$close" "$0" "$with_xvfb" "$support/lib.sh" || exit 1
        whirlpane=${reachable[0]} close=${reachable[1]} script=${reachable[2]} with_xvfb=${reachable[3]}
        chown "$made_user:" "$work"
        as_user=(as_user "$made_user")
    fi
    WHIRLPANE_UNDER_XVFB=1 HOME="$work" "${as_user[@]}" \
        "$with_xvfb" -s "-screen 0 1024x768x24" "$script" "$whirlpane" "$close" "$work"
    exit $?
fi
work=$3

fail_goes_on=1
fail_where() { echo ": $case"; }
fail_report() { said "$err"; }

# The command in the current case's home, its stderr in $err through a pipe (to which a file
# size limit does not apply); sets `status`.
run_whirlpane() {
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        timeout -k 5 60 "${limit[@]}" "$whirlpane" "$@" 2>&1 >/dev/null | cat >"$err"
    status=${PIPESTATUS[0]}
}

# What a user does in the settings window: waits for its panel to be drawn, moves the cycle
# speed two steps right with the keys, and closes the window.
drive_the_panel() {
    local id="" colours=0
    for _ in $(seq 1 100); do
        id=$(xdotool search --name "^Whirlpane Settings$" 2>/dev/null | head -n 1)
        if [ -n "$id" ] && import -window "$id" "$shot" 2>/dev/null; then
            colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
            [ "$colours" -gt 8 ] && break
        fi
        [ -e "$ended" ] && return
        sleep 0.1
    done
    xdotool windowfocus --sync "$id"
    xdotool key --delay 50 Tab Right Right
    "$close" "$id"
}

change_a_slider() {
    drive_the_panel &
    local driver=$!
    run_whirlpane config
    touch "$ended"
    wait "$driver"
}
record() { run_whirlpane record "$home/out.gif" --seconds 1; }
saver() { run_whirlpane run --window --seconds 1; }

none() { :; }
read_only_folder() { chmod 555 "$home/config/whirlpane"; }
read_only_home() { rm -rf "$home/config"; chmod 555 "$home"; }
unreadable_store() { chmod 000 "$home/config/whirlpane/settings"; }

# name | what is done to the home first | file size limit | what is run | exit status |
# what it says on stderr (STORE: the store's path, HOME: the home folder)
cases=(
    "a writable store|none||change_a_slider|0|"
    "a read-only folder|read_only_folder||change_a_slider|1|cannot write the settings to STORE: Permission denied (the stored settings are unchanged)"
    "a read-only home without a folder yet|read_only_home||change_a_slider|1|cannot write the settings to STORE: cannot create HOME/config: Permission denied"
    "a full disk|none|16|change_a_slider|1|cannot write the settings to STORE: File too large (the stored settings are unchanged)"
    "a recording on a full disk|none|16|record|1|cannot write HOME/out.gif: File too large"
    "the saver with an unreadable store|unreadable_store||saver|0|cannot read the settings in STORE (Permission denied); using the defaults"
)

# The first case writes the store that the others start from.
old_store=$work/old-settings
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r case prepare size command want says <<<"$row"
    n=$((n + 1))
    home=$work/home$n
    err=$work/err$n.txt
    shot=$work/shot$n.png
    ended=$work/ended$n
    store=$home/config/whirlpane/settings
    mkdir -p "$home/config/whirlpane"
    [ "$n" -eq 1 ] || cp "$old_store" "$store"
    $prepare
    before=$(ls -A "$home/config/whirlpane" 2>/dev/null)
    limit=()
    [ -n "$size" ] && limit=(prlimit --fsize="$size" --)

    $command
    chmod -R u+rwX "$home"
    says=${says//STORE/$store}
    says=${says//HOME/$home}

    [ "$status" -eq "$want" ] || fail "exit status $status, not $want"
    # All it said but a recording's frame count.
    said=$(grep -v -e '^recorded [0-9]* frames\?$' "$err")
    [ "$said" = "${says:+whirlpane: $says}" ] \
        || fail "did not say just this one line: ${says:+whirlpane: $says}"
    if [ "$n" -eq 1 ]; then
        # Written only when changed: the slider moved, and the other cases have a store.
        [ -s "$store" ] || { fail "the changed setting was not stored"; break; }
        cp "$store" "$old_store"
        continue
    fi
    if [ -n "$before" ]; then
        cmp -s "$store" "$old_store" || fail "the old store is not as it was"
    fi
    after=$(ls -A "$home/config/whirlpane" 2>/dev/null)
    [ "$after" = "$before" ] || fail "the folder held \"$before\" and now \"$after\""
    [ ! -e "$home/out.gif" ] || fail "a part of the recording is left"
done

[ "$failures" -eq 0 ] && echo "unwritable store: ok ($n cases)"
exit "$failures"
