#!/usr/bin/env bash
# Runs sigterm-stop-bench on an Xvfb screen of its own, with a home of its own.
#   sigterm_stop.sh SIGTERM_STOP_BENCH WHIRLPANE HACK BARE_SDL_PRESENTER [STOPS]
set -euo pipefail
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    WHIRLPANE_UNDER_XVFB=1 exec "$(dirname "$0")/../../tests/support/with_xvfb.sh" -s "-screen 0 1280x1024x24" "$0" "$@"
fi
if [ ! -x "$3" ]; then
    echo "sigterm_stop: the hack to compare with, $3, is not there (Debian's xscreensaver-data-extra)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
"$1" "$2" "$3" "$4" "$root" "${@:5}"
