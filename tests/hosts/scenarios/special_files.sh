#!/usr/bin/env bash
# Every path the whirlpane command opens may be a FIFO, a socket or a device instead of a
# file: the settings store, the add-on, a recording's target, a font fontconfig names, the X
# authority file. None is waited on: the command says what the path is, and goes on as with a
# damaged file (a store: the defaults and one line of warning; the X authority: a connection
# without one) or stops with status 1 (an add-on, a target, the panel's font). A character device (/dev/null) still takes a recording. On an X server of its
# own, each run under a time limit, so that a wait shows as a failure.
#   special_files.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
under_xvfb "-screen 0 1024x768x24" "$@"
make_work

# A path of each kind. A socket is bound and left: nothing listens on it.
make_kind() {
    local kind=$1 path=$2
    mkdir -p "$(dirname "$path")"
    case "$kind" in
    fifo) mkfifo "$path" ;;
    socket) python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$path" ;;
    device) ln -s /dev/zero "$path" ;;
    null) ln -s /dev/null "$path" ;;
    esac
}
declare -A says=(
    [fifo]="it is a FIFO, not a regular file"
    [socket]="it is a socket, not a regular file"
    [device]="it is a character device, not a regular file"
)

# Fonts that fontconfig has in its cache, one of which has since become a FIFO: the cache
# still names the file, and only opening it shows what it is.
fonts_with_a_fifo() {
    local folder=$home/fonts
    mkdir -p "$folder"
    # fonts-dejavu-core's, which the build needs anyway.
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$folder/"
    cat >"$home/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>$folder</dir><cachedir>$home/cache</cachedir></fontconfig>
CONF
    # The folder's time is set well in the past: fontconfig mistrusts a cache made in the
    # same second as the folder it describes changed, and would scan the folder again.
    touch -d @1600000000 "$folder"
    FONTCONFIG_FILE=$home/fonts.conf fc-cache "$folder"
    rm "$folder/DejaVuSans.ttf"
    mkfifo "$folder/DejaVuSans.ttf"
    touch -d @1600000000 "$folder"
    environment=(env FONTCONFIG_FILE="$home/fonts.conf")
}

failures=0
# place | kind | command | exit status | what it says (PATH: the special file)
cases=(
    "store|fifo|record OUT.gif --seconds 1|0|cannot read the settings in PATH (KIND); using the defaults"
    "store|fifo|--root --seconds 1|0|"
    "store|fifo|config --seconds 1|0|cannot read the settings in PATH (KIND); using the defaults"
    "store|socket|run --window --seconds 1|0|cannot read the settings in PATH (KIND); using the defaults"
    "store|device|record OUT.gif --seconds 1|0|cannot read the settings in PATH (KIND); using the defaults"
    "addon|fifo|record OUT.gif --seconds 1|1|cannot open the add-on \"PATH\": KIND"
    "addon|socket|config --seconds 1|1|cannot open the add-on \"PATH\": KIND"
    "addon|device|--root --seconds 1|1|cannot open the add-on \"PATH\": KIND"
    "target|fifo|record PATH --seconds 1|1|cannot create PATH: KIND"
    "target|socket|record PATH --seconds 1|1|cannot create PATH: KIND"
    "target|null|record PATH --seconds 1|0|"
    "font|fifo|config --seconds 1|1|cannot show the settings panel: cannot open PATH: KIND"
    "xauthority|fifo|run --window --seconds 1|3|the X authority file PATH is a FIFO, not a regular file; connecting without it..."
)
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r place kind command want expected <<<"$row"
    n=$((n + 1))
    home=$work/home$n
    mkdir -p "$home"
    store=$home/config/whirlpane/settings
    addon=()
    environment=()
    case "$place" in
    store) path=$store ;;
    addon) path=$home/Whirlpane addon=(--addon "$path") ;;
    target) path=$home/out.gif ;;
    font) path=$home/fonts/DejaVuSans.ttf ;;
    xauthority) path=$home/xauthority environment=(env XAUTHORITY="$path") ;;
    esac
    if [ "$place" = font ]; then fonts_with_a_fifo; else make_kind "$kind" "$path"; fi
    command=${command//OUT/$home/out}
    command=${command//PATH/$path}
    expected=${expected//KIND/${says[$kind]:-}}
    expected=${expected//PATH/$path}
    # shellcheck disable=SC2086
    out=$(HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        timeout -k 2 20 "${environment[@]}" "$whirlpane" $command "${addon[@]}" 2>&1 >/dev/null)
    status=$?
    said=$(tr -d "\r" <<<"$out" | grep -v -e '^whirlpane: no settings stored in .* yet; using the defaults$' \
        -e '^recorded [0-9]* frames' -e '^$')
    # "..." at the end: what follows is for others to say (here Xlib and SDL refusing a
    # display that wants the authority's cookie).
    if [[ $expected == *... ]]; then
        expected=${expected%...}
        said=$(head -n 1 <<<"$said")
    fi
    if [ "$status" -ne "$want" ] || [ "$said" != "${expected:+whirlpane: $expected}" ]; then
        echo "FAIL: $kind as the $place, $command: status $status (not $want), said:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    fi
    # What was there stays what it was, and nothing is left beside it.
    if [ "$place" != font ] && [ ! -L "$path" ] && [ ! -p "$path" ] && [ ! -S "$path" ]; then
        echo "FAIL: $kind as the $place, $command: $path is no longer the $kind"
        failures=$((failures + 1))
    fi
    left=$(find "$(dirname "$path")" -maxdepth 1 -name "$(basename "$path").*" | head -n 1)
    [ -z "$left" ] || { echo "FAIL: $kind as the $place: $left was left"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "special files: ok ($n cases)"
exit "$failures"
