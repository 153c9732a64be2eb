#!/usr/bin/env bash
# Presenting at 16 bits against 24 bits: the running saver on an Xvfb of depth 16 against
# the same saver on an Xvfb of depth 24, both 1280 x 1024 and so both at 30 frames a second
# (Xvfb reports no refresh rate), in a 640 x 480 window and full screen, in three rounds
# that take turns, each depth first in every other round.
#
# For each: the present-timing log (WHIRLPANE_PRESENT_TIMING=1: every frame painted, the
# palette lookup, the scaling and the upload together), its median and 99th percentile, the
# middle of the rounds' figures, and the saver's threads' CPU over the rounds after the first
# second of each. Then a second, short run of
# each through xtrace, a proxy that decodes every request on its way to the server, counts
# what reaches the server per painted frame: the images put (core PutImage, or MIT-SHM's,
# whose pixels the server reads from shared memory) and their pixels' bytes at the server's
# bits per pixel, the rectangles filled, and the requests and their bytes on the wire.
#
# The baseline is the same saver at 24 bits, where a pixel is the 32-bit word the server
# keeps. At 16 bits a frame should take one conversion pass into 2-byte pixels and send only
# what changed, so it should cost no more: target, the 16-bit median at most 1.0 times the
# 24-bit one, and no more images per frame. No figure fails the run; only a run that writes
# no timing does. Without xtrace the counts are left out, and the run says so.
#   depth_16_against_24.sh WHIRLPANE [SECONDS_A_ROUND]
set -euo pipefail
whirlpane=$1
seconds=${2:-3}
rounds=3
counted_seconds=2
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 2 ] && [ "$seconds" -le 600 ] \
    || { echo "depth_16_against_24.sh: SECONDS_A_ROUND is a whole number from 2 to 600, not '$seconds'" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
with_xvfb=$here/../tests/support/with_xvfb.sh

# One Xvfb of each depth at once, each with its own cookie file: the outer one's display is
# handed to the inner run in the environment.
case "${WHIRLPANE_UNDER_XVFB:-}" in
'')
    WHIRLPANE_UNDER_XVFB=24 exec "$with_xvfb" -s "-screen 0 1280x1024x24" "$0" "$@" ;;
24)
    WHIRLPANE_UNDER_XVFB=both WHIRLPANE_BENCH_DISPLAY_24=$DISPLAY \
        WHIRLPANE_BENCH_AUTHORITY_24=$XAUTHORITY \
        exec "$with_xvfb" -s "-screen 0 1280x1024x16" "$0" "$@" ;;
esac
declare -A display=([16]=$DISPLAY [24]=$WHIRLPANE_BENCH_DISPLAY_24)
declare -A authority=([16]=$XAUTHORITY [24]=$WHIRLPANE_BENCH_AUTHORITY_24)
# shellcheck source=../saver_runs.sh
. "$here/saver_runs.sh"

work=$(mktemp -d)
fake_number=
cleanup() {
    if [ -n "$fake_number" ]; then
        rm -f "/tmp/.X11-unix/X$fake_number" "/tmp/.X$fake_number-lock"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# use DEPTH: the X display of that depth for what runs next.
use() { export DISPLAY=${display[$1]} XAUTHORITY=${authority[$1]}; }

# pixel_bytes DEPTH: the bytes a pixel of that depth takes in the server's images.
pixel_bytes() {
    xdpyinfo | awk -v d="$1" '$1 == "depth" && $2 == d "," && !found { sub(",", "", $4); print $4 / 8; found = 1 }'
}
declare -A bytes
for depth in 16 24; do
    use "$depth"
    shown=$(xdpyinfo | awk '/depth of root window:/ { print $5 }')
    [ "$shown" = "$depth" ] || { echo "depth $depth: the Xvfb's root window is at depth '$shown'" >&2; exit 1; }
    bytes[$depth]=$(pixel_bytes "$depth")
done

# A display number for xtrace's own server side, taken as the X servers take theirs: by a
# lock file made only where none is, so no server or other run can pick it meanwhile.
take_fake_number() {
    local number
    for number in $(seq $((200 + $$ % 300)) 599); do
        [ -e "/tmp/.X11-unix/X$number" ] && continue
        if (set -o noclobber; echo "$$" >"/tmp/.X$number-lock") 2>/dev/null; then
            fake_number=$number
            return 0
        fi
    done
    return 1
}
counting=yes
if ! command -v xtrace >/dev/null; then
    counting="no: xtrace is not installed"
elif ! take_fake_number; then
    counting="no: no free display number for xtrace"
fi

# options MODE SECONDS: the saver's options for that mode and length of run.
options() {
    local options=(run --seconds "$2")
    [ "$1" = window ] && options+=(--window)
    echo "${options[@]}"
}

# timed DEPTH MODE: adds "frames median p99 ran_ns elapsed_s" to $work/timed-DEPTH-MODE, or
# fails.
timed() {
    use "$1"
    start_run saver "$2" "$seconds" "$work/saver.log"
    sleep 1
    thread_times "$pid" >"$work/before"
    local begin end
    begin=$(date +%s.%N)
    sleep $((seconds - 1))
    end=$(date +%s.%N)
    thread_times "$pid" >"$work/after"
    stop_run
    local figures
    figures=$(timing_of "$work/saver.log")
    if [ -z "$figures" ]; then
        echo "depth $1, $2: the saver wrote no timing:" >&2
        cat "$work/saver.log" >&2
        return 1
    fi
    local frames median p99
    read -r frames median p99 _ <<<"$figures"
    awk -v s="$begin" -v e="$end" -v f="$frames" -v m="$median" -v p="$p99" '
        NR == FNR { before[$1] = $2; next } { ran += $2 - before[$1] }
        END { printf "%d %s %s %.0f %.6f\n", f, m, p, ran, e - s }' \
        "$work/before" "$work/after" >>"$work/timed-$1-$2"
}

# rounds_of FILE: "frames median p99 cpu_percent" over the rounds in FILE: the frames summed,
# the median and the 99th percentile the middle of the rounds' own, the CPU pooled.
rounds_of() {
    local median p99
    median=$(sort -g -k 2 "$1" | awk '{ v[NR] = $2 } END { print v[int((NR + 1) / 2)] }')
    p99=$(sort -g -k 3 "$1" | awk '{ v[NR] = $3 } END { print v[int((NR + 1) / 2)] }')
    awk -v m="$median" -v p="$p99" '{ frames += $1; ran += $4; elapsed += $5 }
        END { printf "%d %s %s %.3f\n", frames, m, p, 100 * ran / 1e9 / elapsed }' "$1"
}

# counted DEPTH MODE: leaves "images pixel_bytes fills requests wire_bytes" per painted frame
# in $work/counted, or fails.
counted() {
    use "$1"
    local status=0
    # xtrace adds to the file it is given.
    rm -f "$work/trace"
    # shellcheck disable=SC2046  # the options are words
    timeout 30 xtrace -b -D ":$fake_number" -o "$work/trace" -- env WHIRLPANE_PRESENT_TIMING=1 \
        "$whirlpane" $(options "$2" "$counted_seconds") >/dev/null 2>"$work/counted.log" || status=$?
    rm -f "/tmp/.X11-unix/X$fake_number"
    local frames
    read -r frames _ <<<"$(timing_of "$work/counted.log")"
    if [ "$status" -ne 0 ] || [ -z "$frames" ] || [ "$frames" -eq 0 ]; then
        echo "depth $1, $2: the saver through xtrace ended with status $status and no timing:" >&2
        tail -n 5 "$work/counted.log" >&2
        return 1
    fi
    # Requests are the lines "connection:<:sequence: length: name ...", counted from the
    # first image on: what comes before it is the setting up of the window. Without an image
    # (the pixels go by some other request) all of them count.
    awk -v frames="$frames" -v bpp="${bytes[$1]}" '
        function field(name,   at, rest) {
            at = index($0, " " name "=")
            if (at == 0) return 0
            rest = substr($0, at + length(name) + 2)
            return rest + 0
        }
        /MIT-SHM-Request\([0-9]+,3\): PutImage / {
            images++
            pixels += field("src-width") * field("src-height")
        }
        /: Request\(72\): PutImage / {
            images++
            pixels += field("width") * field("height")
        }
        images && /: Request\(70\): PolyFillRectangle / { fills += gsub(/\{x=/, "&") }
        /^[0-9]+:<:/ {
            split($0, part, ":")
            all++
            all_wire += part[4] + 0
            if (images) {
                requests++
                wire += part[4] + 0
            }
        }
        END {
            if (!images) {
                requests = all
                wire = all_wire
            }
            printf "%.2f %.0f %.2f %.2f %.0f\n", images / frames, pixels * bpp / frames,
                fills / frames, requests / frames, wire / frames
        }' "$work/trace" >"$work/counted"
}

echo "Presenting at 16 bits against 24 bits: the saver on a 1280 x 1024 Xvfb of each depth, 30 frames a"
echo "second, $rounds rounds of $seconds s taking turns; per painted frame, the middle of the rounds' figures, and"
echo "the CPU after each round's first second. Target: the 16-bit median at most 1.0 times the 24-bit one."
status=0
for mode in window full; do
    for round in $(seq "$rounds"); do
        # Each depth goes first in every other round.
        order="24 16"
        [ $((round % 2)) -eq 0 ] && order="16 24"
        for depth in $order; do
            timed "$depth" "$mode" || status=1
        done
    done
    declare -A result=()
    for depth in 16 24; do
        [ -s "$work/timed-$depth-$mode" ] && result[$depth]=$(rounds_of "$work/timed-$depth-$mode")
    done
    if [ -n "${result[16]:-}" ] && [ -n "${result[24]:-}" ]; then
        awk -v mode="$mode" -v s="${result[16]}" -v b="${result[24]}" 'BEGIN {
            split(s, sixteen, " "); split(b, deep, " ")
            where = mode == "window" ? "640 x 480 window" : "full screen"
            ratio = sixteen[2] / deep[2]
            cpu = deep[4] > 0 ? sixteen[4] / deep[4] : 0
            verdict = ratio <= 1.0 ? "met" : "OVER TARGET"
            printf "%-17s 16 bits: median %6.1f us, p99 %7.1f, %d frames, CPU %.2f %%\n",
                where, sixteen[2], sixteen[3], sixteen[1], sixteen[4]
            printf "%-17s 24 bits: median %6.1f us, p99 %7.1f, %d frames, CPU %.2f %%\n",
                "", deep[2], deep[3], deep[1], deep[4]
            printf "%-17s ratio 16 / 24: median %.2f (target at most 1.0): %s; CPU %.2f\n", "",
                ratio, verdict, cpu
        }'
    fi
done

echo
if [ "$counting" != yes ]; then
    echo "What reaches the X server per frame: not counted ($counting)."
    exit $status
fi
echo "What reaches the X server per painted frame, through xtrace, ${counted_seconds} s of each, from the first"
echo "image on: images put, their pixels' bytes, rectangles filled, requests, and bytes on the wire."
for mode in window full; do
    declare -A count=()
    for depth in 24 16; do
        if counted "$depth" "$mode"; then
            count[$depth]=$(cat "$work/counted")
        else
            status=1
        fi
    done
    [ -n "${count[16]:-}" ] && [ -n "${count[24]:-}" ] || continue
    awk -v mode="$mode" -v s="${count[16]}" -v b="${count[24]}" 'BEGIN {
        split(s, sixteen, " "); split(b, deep, " ")
        where = mode == "window" ? "640 x 480 window" : "full screen"
        line = "%-17s %d bits: %.2f images, %d pixel bytes, %.2f rectangles filled, %.2f requests, %d bytes on the wire\n"
        images = deep[1] > 0 ? sixteen[1] / deep[1] : 0
        pixels = deep[2] > 0 ? sixteen[2] / deep[2] : 0
        verdict = sixteen[1] <= deep[1] ? "met" : "OVER TARGET"
        if (deep[1] == 0 || sixteen[1] == 0)
            verdict = "no image seen at one depth: the pixels go by requests this does not know"
        printf line, where, 24, deep[1], deep[2], deep[3], deep[4], deep[5]
        printf line, "", 16, sixteen[1], sixteen[2], sixteen[3], sixteen[4], sixteen[5]
        printf "%-17s ratio 16 / 24: images %.2f (target at most 1.0): %s; pixel bytes %.2f\n", "",
            images, verdict, pixels
    }'
done
exit $status
