#!/usr/bin/env bash
# Peak resident memory (VmHWM) of the saver saving in a 640 x 480 window and full screen on a
# 1280 x 1024 Xvfb screen, and of the settings panel, each after SECONDS, against two baselines
# measured in the same run: a bare SDL program showing the same window (bare-sdl-window), and
# the same program that first asks OpenGL who renders, as the platform does once per process
# on a machine with a graphics device. The difference from the baseline that matches this
# machine (with the question where there is a device, without where there is none) is the
# saver's own share. Beside the peaks: the resident part
# that is Mesa's GL libraries, and the private (anonymous) part. There is no target: the run
# fails only when a process ends before it is measured.
#   peak_memory.sh WHIRLPANE BARE_SDL_WINDOW [SECONDS]
set -euo pipefail
whirlpane=$1
bare=$2
seconds=${3:-5}
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    WHIRLPANE_UNDER_XVFB=1 exec "$(dirname "$0")/../../tests/support/with_xvfb.sh" -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
screen="1280 x 1024"
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# Prints "peak_kB mesa_kB private_kB" of the command after SECONDS, then stops it with SIGTERM.
measure() {
    "$@" >"$work/out.txt" 2>&1 &
    local pid=$!
    sleep "$seconds"
    local figures mesa peak private
    figures=$(awk '/^VmHWM:/ { peak = $2 } /^RssAnon:/ { anon = $2 }
        END { if (peak != "") print peak, anon }' "/proc/$pid/status" 2>/dev/null || true)
    mesa=$(awk '/^[0-9a-f]+-[0-9a-f]+ / { gl = $6 ~ /libLLVM|libgallium|libGL|libglapi|\/dri\// }
        /^Rss:/ && gl { sum += $2 } END { print sum + 0 }' "/proc/$pid/smaps" 2>/dev/null || true)
    if [ -z "$figures" ] || [ -z "$mesa" ]; then
        wait "$pid" 2>/dev/null || true
        echo "peak memory: '$*' ended before it was measured:" >&2
        cat "$work/out.txt" >&2
        return 1
    fi
    kill -TERM "$pid"
    # One that does not stop is killed, so that the run goes on; its figures stand.
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -KILL "$pid" 2>/dev/null; then
        echo "peak memory: '$*' did not stop on SIGTERM within 10 s" >&2
    fi
    wait "$pid" 2>/dev/null || true
    read -r peak private <<<"$figures"
    echo "$peak $mesa $private"
}

# The platform asks OpenGL only where the kernel offers a graphics device.
if compgen -G '/dev/dri/card*' >/dev/null || compgen -G '/dev/dri/renderD*' >/dev/null \
    || [ -e /dev/nvidiactl ]; then
    against=probed
    machine="this machine has a graphics device, so whirlpane asks OpenGL: against bare+GL"
else
    against=plain
    machine="this machine has no graphics device, so whirlpane does not ask OpenGL: against bare"
fi

echo "Peak resident memory (VmHWM) after $seconds s on a 1280 x 1024 Xvfb screen, in MiB: whirlpane"
echo "against a bare SDL program showing the same window (SDL, the window, its surface or renderer),"
echo "and the same after asking OpenGL who renders (bare+GL), as the platform does once per process"
echo "where there is a graphics device; the difference is whirlpane's against the baseline that"
echo "matches this machine. Beside it, what is resident at that moment: Mesa's GL libraries, and"
echo "private (anonymous) memory. Resident memory counts the pages of shared"
echo "libraries in use, most of them shared with other processes. The saver's own buffers: the"
echo "640 x 480 frame of palette indices and the copy the screen compares it with, 0.3 MiB each; the"
echo "window's surface (1.2 MiB in a 640 x 480 window, 5 MiB full screen) is in every figure."
echo "($machine)"
printf '%-30s %9s %8s %8s %12s\n' "" whirlpane bare "bare+GL" difference
status=0
for case in "window:640 x 480 window:run --window" "full:full screen 1280 x 1024:run" \
    "panel:settings panel:config"; do
    IFS=: read -r mode name command <<<"$case"
    # shellcheck disable=SC2086 # the command's words
    if ! saver=$(measure "$whirlpane" $command --seconds $((seconds + 20))) \
        || ! plain=$(measure "$bare" "$mode") || ! cp "$work/out.txt" "$work/bare-$mode.txt" \
        || ! probed=$(measure "$bare" "$mode" gl-probe); then
        status=1
        continue
    fi
    if [ "$mode" = full ] && ! grep -q "^surface $screen\$" "$work/bare-$mode.txt"; then
        echo "peak memory: the bare full-screen program's window is not $screen:" \
            "$(cat "$work/bare-$mode.txt")" >&2
        status=1
    fi
    base=$plain
    [ "$against" = probed ] && base=$probed
    awk -v name="$name" -v s="$saver" -v b="$plain" -v p="$probed" -v a="$base" 'BEGIN {
        split(s, saver, " "); split(b, bare, " "); split(p, probed, " "); split(a, base, " ")
        m = 1024
        printf "%-30s %9.1f %8.1f %8.1f %+12.1f\n", name ", peak", saver[1] / m, bare[1] / m,
            probed[1] / m, (saver[1] - base[1]) / m
        if (name ~ /^full screen/) {
            over = (saver[1] - base[1]) / m
            summary = sprintf("full screen against the bare full-screen program: %+.1f MiB (target at most +6): %s",
                over, over <= 6 ? "met" : "OVER TARGET")
        }
        printf "%-30s %9.1f %8.1f %8.1f %+12.1f\n", "  resident Mesa GL", saver[2] / m,
            bare[2] / m, probed[2] / m, (saver[2] - base[2]) / m
        printf "%-30s %9.1f %8.1f %8.1f %+12.1f\n", "  resident private", saver[3] / m,
            bare[3] / m, probed[3] / m, (saver[3] - base[3]) / m
        if (summary != "")
            print summary > "/dev/stderr"
    }' 2>>"$work/summary"
done
cat "$work/summary"
exit $status
