#!/usr/bin/env bash
# Presenting a frame in the running saver, against a bare SDL program of the same size, and
# the time to the first frame on the screen, full screen against a window.
#
# The saver logs, with WHIRLPANE_PRESENT_TIMING=1, every frame it paints: the palette lookup
# and scaling into the window's surface and the upload to the X server together. The
# baseline, bare-sdl-presenter, shows the same size at the same rate by the least a
# presenter can do: a memcpy of ready pixels, flushed from the caches first, and the same
# upload. Both run one after the other on the same Xvfb screen, in a 640 x 480 window, full
# screen, and --root in the screen's root window; then full screen once more on a
# 3840 x 2160 screen. Target: the saver's median at most 2.0 times the baseline's. The first
# frame is timed from the start of the process: full screen at most 1.2 times the window.
# No figure fails the run; only a program that does not report does.
#   presenting.sh WHIRLPANE BARE_SDL_PRESENTER [SECONDS]
set -euo pipefail
whirlpane=$1
bare=$2
seconds=${3:-6}
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    WHIRLPANE_UNDER_XVFB=1280x1024 "$(dirname "$0")/../../tests/support/with_xvfb.sh" -s "-screen 0 1280x1024x24" "$0" "$@"
    WHIRLPANE_UNDER_XVFB=3840x2160 exec "$(dirname "$0")/../../tests/support/with_xvfb.sh" -s "-screen 0 3840x2160x24" "$0" "$@"
fi
# shellcheck source=../saver_runs.sh
. "$here/saver_runs.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

modes="window full root"
[ "$WHIRLPANE_UNDER_XVFB" = 3840x2160 ] || echo "Presenting a frame (lookup, scaling and upload) in the running saver against a bare SDL
program's memcpy of ready pixels from cold caches plus the same upload, same size, same
rate, on an Xvfb screen; per presented frame, over $seconds s each. Target: median at most 2.0."
[ "$WHIRLPANE_UNDER_XVFB" = 3840x2160 ] && modes=full
status=0
declare -A first
for mode in $modes; do
    declare -A figures=()
    for who in saver bare; do
        start_run "$who" "$mode" "$seconds" "$work/$who.log"
        sleep "$seconds"
        stop_run
        figures[$who]=$(timing_of "$work/$who.log")
        if [ -z "${figures[$who]}" ]; then
            echo "presenting: the $who run in mode $mode wrote no timing:" >&2
            cat "$work/$who.log" >&2
            status=1
            continue 2
        fi
        read -r _ _ _ shown _ _ <<<"${figures[$who]}"
        first[$who-$mode]=$(awk -v a="$started" -v b="$shown" 'BEGIN { print (b - a) * 1000 }')
    done
    awk -v mode="$mode" -v s="${figures[saver]}" -v b="${figures[bare]}" 'BEGIN {
        split(s, saver, " "); split(b, bare, " ")
        where = mode == "window" ? "own window" : mode == "full" ? "full screen" : "--root"
        if (saver[5] != bare[5] || saver[6] != bare[6])
            printf "  (the windows differ: the saver %d x %d, the bare program %d x %d)\n",
                saver[5], saver[6], bare[5], bare[6]
        ratio = saver[2] / bare[2]
        printf "%-12s %4d x %-4d  saver median %7.1f us, p99 %7.1f (%d frames);  bare %7.1f us, p99 %7.1f (%d);  ratio %.2f: %s\n",
            where, saver[5], saver[6], saver[2], saver[3], saver[1], bare[2], bare[3], bare[1],
            ratio, ratio <= 2.0 ? "met" : "OVER TARGET"
    }'
done

if [ "$WHIRLPANE_UNDER_XVFB" = 1280x1024 ] && [ -n "${first[saver-window]:-}" ] \
    && [ -n "${first[saver-full]:-}" ]; then
    awk -v w="${first[saver-window]}" -v f="${first[saver-full]}" \
        -v bw="${first[bare-window]}" -v bf="${first[bare-full]}" 'BEGIN {
        ratio = f / w
        printf "\nFirst frame on the screen, from the start of the process: full screen %.0f ms, in a window %.0f ms;\n", f, w
        printf "ratio %.2f (target at most 1.2): %s. The bare program: full screen %.0f ms, window %.0f ms.\n",
            ratio, ratio <= 1.2 ? "met" : "OVER TARGET", bf, bw
    }'
fi
exit $status
