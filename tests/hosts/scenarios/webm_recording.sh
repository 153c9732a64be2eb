#!/usr/bin/env bash
# `whirlpane record FILE.webm` with no display: a VP9 video in WebM that FFmpeg reads whole,
# with the size, the frame count and the duration asked for, whose every element follows
# Matroska's rules (webm_check.py); seeking into the middle of one lands on the right frame;
# ended early by SIGTERM, the frames so far with the duration they make.
#   webm_recording.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
make_home
unset DISPLAY WAYLAND_DISPLAY
fail_goes_on=1

# KEY=VALUE lines for the video at $1, as ffprobe reads it (every frame decoded and counted).
probe() {
    ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries format=format_name,duration:stream=codec_name,width,height,nb_read_frames \
        -of default=noprint_wrappers=1 "$1" 2>&1
}
field() { sed -n "s/^$1=//p" <<<"$2"; }
# Whether FFmpeg decodes every frame of $1 without a complaint.
decodes() { [ -z "$(ffmpeg -nostdin -v error -i "$1" -f null - 2>&1)" ]; }

# Whole recordings: each row the length asked for, and the frames (20 a second) it holds.
while read -r seconds frames; do
    video=$work/out-$seconds.webm
    said=$(timeout -k 5 60 "$whirlpane" record "$video" --seconds "$seconds" --drawing-speed 11 2>&1)
    status=$?
    info=$(probe "$video")
    duration=$(field duration "$info")
    if [ "$status" -ne 0 ] || [ "$(field format_name "$info")" != "matroska,webm" ] \
        || [ "$(field codec_name "$info")" != vp9 ] || [ "$(field width "$info")" != 640 ] \
        || [ "$(field height "$info")" != 480 ] || [ "$(field nb_read_frames "$info")" != "$frames" ] \
        || ! awk -v d="$duration" -v f="$frames" 'BEGIN { exit !(d + 0 == f / 20) }'; then
        fail "--seconds $seconds: status $status, said '$said', ffprobe: $(tr '\n' ' ' <<<"$info")"
    fi
    decodes "$video" || fail "--seconds $seconds: FFmpeg finds faults in the video"
    "$support/webm_check.py" "$video" >/dev/null || fail "$("$support/webm_check.py" "$video")"
    word=frames
    [ "$frames" -eq 1 ] && word=frame
    grep -qx "recorded $frames $word" <<<"$said" || fail "--seconds $seconds: said '$said'"
done <<'EOF'
0.05 1
2 40
3.5 70
EOF

# Seeking, as a player does, by the cues: a frame in the middle of a recording, got by
# seeking there (-ss before -i), is the frame decoding from the start reaches, and FFmpeg
# says nothing of it; ffprobe's own seek starts at a keyframe no later than the time asked.
video=$work/seek.webm
timeout -k 5 60 "$whirlpane" record "$video" --seconds 9 --drawing-speed 11 >/dev/null 2>&1 \
    || fail "a recording of 9 seconds failed"
"$support/webm_check.py" "$video" >/dev/null || fail "$("$support/webm_check.py" "$video")"
for at in 3.5 5 7; do
    frame=$(awk -v t="$at" 'BEGIN { print t * 20 }')
    seeked=$(ffmpeg -nostdin -y -v error -ss "$at" -i "$video" -frames:v 1 -f rawvideo -pix_fmt rgb24 \
        "$work/seeked.rgb" 2>&1)
    ffmpeg -nostdin -y -v error -i "$video" -vf "select=eq(n\\,$frame)" -frames:v 1 -f rawvideo \
        -pix_fmt rgb24 "$work/decoded.rgb" 2>/dev/null
    [ -z "$seeked" ] || fail "seeking to $at s: FFmpeg says: $seeked"
    cmp -s "$work/seeked.rgb" "$work/decoded.rgb" || fail "seeking to $at s does not give frame $frame"
    first=$(ffprobe -v error -read_intervals "$at%+#1" -select_streams v:0 \
        -show_entries frame=pts_time -of csv=p=0 "$video" 2>&1 | head -n 1)
    awk -v f="$first" -v t="$at" 'BEGIN { exit !(f != "" && f + 0 <= t + 0 && f + 0 > t - 2.5) }' \
        || fail "ffprobe seeking to $at s starts at '$first'"
done

# Ended by SIGTERM after about a second: the frames so far, whole, and a duration that fits
# them.
video=$work/early.webm
"$whirlpane" record "$video" --seconds 30 >"$work/early.txt" 2>&1 &
pid=$!
sleep 1.2
kill -TERM "$pid"
wait "$pid"
status=$?
info=$(probe "$video")
frames=$(field nb_read_frames "$info")
duration=$(field duration "$info")
[ "$status" -eq $((128 + 15)) ] || fail "after SIGTERM: status $status, said $(cat "$work/early.txt")"
if ! [ "${frames:-0}" -gt 5 ] || [ "$frames" -gt 40 ] \
    || ! awk -v d="$duration" -v f="$frames" 'BEGIN { exit !(d + 0 == f / 20) }'; then
    fail "after SIGTERM: ffprobe: $(tr '\n' ' ' <<<"$info")"
fi
decodes "$video" || fail "after SIGTERM: FFmpeg finds faults in the video"
[ "$(ls -A "$work" | grep -c '^early')" -eq 2 ] || fail "left beside it: $(ls -A "$work")"

[ "$failures" -eq 0 ] && echo "WebM recording: ok"
exit "$failures"
