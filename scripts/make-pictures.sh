#!/usr/bin/env bash
# Makes the README's pictures from a built tree:
#   docs/pictures/saver.png   the saver's frame after 12 s, recorded by `whirlpane record`
#   docs/pictures/panel.png   the settings window (`whirlpane config`) with its preview, shown
#                             on an Xvfb screen and taken with ImageMagick's import
#   scripts/make-pictures.sh [BUILD_DIR]      (in the tree; default: build)
# Needs Xvfb, xauth, xdotool and import (scripts/install-deps.sh test). The settings used are the
# defaults, from a settings store of its own.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
build=${1:-build}
whirlpane=$build/whirlpane
out=docs/pictures
if [ ! -x "$whirlpane" ]; then
    echo "make-pictures.sh: no $whirlpane: build first (make build)" >&2
    exit 1
fi

if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    mkdir -p "$out"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

    # At drawing speed 11 the rings follow one another without a pause, so each picture is
    # whole a moment after it starts; with the default gap of 5 s they start at about 0, 5
    # and 10 s. At 12 s the third is whole and the colours have long faded in.
    "$whirlpane" record "$out/saver.png" --seconds 12 --drawing-speed 11 >/dev/null

    WHIRLPANE_UNDER_XVFB=1 "$(dirname "$self")/../tests/support/with_xvfb.sh" -s "-screen 0 1024x768x24" "$self" "$build"
    ls -l "$out/saver.png" "$out/panel.png"
    exit 0
fi

# On the Xvfb screen: the settings window, found by its title, taken once its preview has
# drawn most of its first picture, then closed.
"$whirlpane" config --seconds 60 &
pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Whirlpane Settings$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "make-pictures.sh: the settings window did not appear" >&2
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit 1
fi
sleep 8
import -window "$window" -strip "$out/panel.png"
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
