#!/usr/bin/env bash
# The settings a hack runs with: the values of its command line and the defaults (5) for the
# others, whatever the store holds, through both interfaces of the add-on; and the store is
# left as it was, though the add-on hands back other values. An ordinary run reads the store
# and keeps what the add-on changed. The add-on here says what it was given and hands each
# value back one higher.
#   hack_settings.sh WHIRLPANE SETTINGS_ECHO_ADDON
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
addon=$2
under_xvfb "-screen 0 640x480x24" "$@"
make_home
store=$XDG_CONFIG_HOME/whirlpane/settings
unset XSCREENSAVER_WINDOW
fail_goes_on=1

# given ARGS...: what the add-on was given, as "C G S", after a run of the command.
given() {
    local said
    said=$(timeout -k 5 30 "$whirlpane" "$@" --addon "$addon" --seconds 0.3 2>&1)
    local status=$?
    [ "$status" -eq 0 ] || echo "status $status: $said"
    sed -n 's/^given: //p' <<<"$said"
}

# Ordinary runs: the defaults at first, then what the add-on handed back, stored.
[ "$(given run --window)" = "5 5 5" ] || fail "a first run was not given the defaults"
[ "$(given run --window --blanket)" = "6 6 6" ] || fail "the second run was not given the stored 6 6 6"
[ "$(given run --window)" = "7 7 7" ] || fail "the third run was not given the stored 7 7 7"
cp "$store" "$work/kept"

# Hacks, in the root window or the window named, through either interface: the command
# line's values and the defaults, not the store's 8 8 8.
root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
while IFS='|' read -r args want; do
    read -ra words <<<"${args//ROOT/$root}"
    got=$(given "${words[@]}")
    [ "$got" = "$want" ] || fail "'$args' was given '$got', not '$want'"
    cmp -s "$store" "$work/kept" || fail "'$args' changed the store"
done <<'EOF_CASES'
--root|5 5 5
-root -drawing-gap 3|5 3 5
--root --cycle-speed 0 --drawing-gap 10 --drawing-speed 9|0 10 9
--window-id ROOT --drawing-speed 7|5 5 7
--root --blanket|5 5 5
-root -blanket -cycle-speed 1|1 5 5
EOF_CASES

# The store as the hacks left it: the next ordinary run is given its 8 8 8.
[ "$(given run --window)" = "8 8 8" ] || fail "the store changed under the hacks"

# A hack reads no store, so a damaged one gets no warning from it.
printf 'not our settings' >"$store"
said=$(timeout -k 5 30 "$whirlpane" --root --addon "$addon" --seconds 0.3 2>&1)
[ "$said" = "given: 5 5 5" ] || fail "a hack with a damaged store said: $said"

[ "$failures" -eq 0 ] && echo "hack settings: ok"
exit "$failures"
