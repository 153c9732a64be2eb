#!/usr/bin/env bash
# The whirlpane command's own words: the help of each command and its version on stdout;
# every number from the command line and from XSCREENSAVER_WINDOW refused with status 2 and
# a message that names it, before anything runs; the options a hack may be given but cannot
# use named once; and nothing said about a store that does not exist yet.
# The same for whirlpane-picture's seed.
#   command_line.sh WHIRLPANE VERSION WHIRLPANE_PICTURE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$(realpath "$1")
version=$2
picture=$(realpath "$3")
under_xvfb "-screen 0 1280x1024x24" "$@"

make_home
store=$XDG_CONFIG_HOME/whirlpane/settings
# Files named on the command line land in here.
mkdir "$work/here" && cd "$work/here" || exit 1
fail_goes_on=1

# whirlpane ARGS..., bounded against a hang: its status, stdout and stderr.
status=0
out=""
err=""
whirlpane() {
    timeout -k 5 30 "$whirlpane" "$@" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# Help: status 0, on stdout only, the command's usage and an option only it has.
while IFS='|' read -r args usage option; do
    read -ra words <<<"$args"
    whirlpane "${words[@]}"
    if [ "$status" -ne 0 ] || [ -n "$err" ] || ! grep -qF -- "$usage" <<<"$out" \
        || ! grep -qF -- "$option" <<<"$out"; then
        fail "help '$args': status $status, stdout: ${out%%$'\n'*}, stderr: $err"
    fi
done <<'EOF'
--help|usage: whirlpane [COMMAND] [OPTIONS]|whirlpane COMMAND --help
-h|usage: whirlpane [COMMAND] [OPTIONS]|whirlpane COMMAND --help
help|usage: whirlpane [COMMAND] [OPTIONS]|record
run --help|usage: whirlpane [run] [OPTIONS]|--window-id ID
-window --help|usage: whirlpane [run] [OPTIONS]|--no-fps
record --help|usage: whirlpane record FILE.gif|FILE.webm
record out.gif -help|usage: whirlpane record FILE.gif|--drawing-speed N
help record|usage: whirlpane record FILE.gif|--seconds N
config --help|usage: whirlpane config [OPTIONS]|close the panel by itself after N seconds
help config|usage: whirlpane config [OPTIONS]|--display NAME
help|usage: whirlpane [COMMAND] [OPTIONS]|add Whirlpane to XScreenSaver's list of savers
xscreensaver --help|usage: whirlpane xscreensaver|~/.xscreensaver
EOF

for args in "--version" "-version" "record --version"; do
    read -ra words <<<"$args"
    whirlpane "${words[@]}"
    [ "$status" -eq 0 ] && [ "$out" = "whirlpane $version" ] && [ -z "$err" ] \
        || fail "'$args': status $status, said '$out' '$err', not 'whirlpane $version'"
done

# A wrong command line: status 2, one message, nothing run. Each row: the arguments (the
# word EMPTY stands for an empty argument, BLANK5 for " 5") and what the first line of the
# message says.
while IFS='|' read -r args says; do
    read -ra words <<<"$args"
    for i in "${!words[@]}"; do
        [ "${words[$i]}" = EMPTY ] && words[$i]=""
        [ "${words[$i]}" = BLANK5 ] && words[$i]=" 5"
    done
    whirlpane "${words[@]}"
    if [ "$status" -ne 2 ] || ! grep -qF -- "whirlpane: $says" <<<"${err%%$'\n'*}" || [ -n "$out" ]; then
        fail "'$args': status $status, said: ${err%%$'\n'*}"
    fi
done <<'EOF'
run --seconds 0|--seconds needs a number of seconds from 0.01 to 86400 (a day)
run --seconds -1|--seconds needs a number
run --seconds 86400.5|--seconds needs a number
run --seconds 1e300|--seconds needs a number
record out.gif --seconds 1e12|--seconds needs a number
record out.webm --seconds 99999999999999999999|--seconds needs a number
config --seconds abc|--seconds needs a number
run --seconds nan|--seconds needs a number
record out.png --seconds inf|--seconds needs a number
run -seconds -inf|--seconds needs a number
run --seconds EMPTY|--seconds needs a number
run --seconds BLANK5|--seconds needs a number
run --seconds 5s|--seconds needs a number
record out.gif --seconds|--seconds needs a number
run --window-id 0|--window-id needs an X window id from 1 to 0x1fffffff
run --window-id 0x0|--window-id needs an X window id
run --window-id -5|--window-id needs an X window id
run --window-id 536870912|--window-id needs an X window id
run --window-id 0x20000000|--window-id needs an X window id
run -window-id 0xffffffffffffffffff|--window-id needs an X window id
run --window-id 12abc|--window-id needs an X window id
run --window-id 0x|--window-id needs an X window id
run --window-id nan|--window-id needs an X window id
run --window-id inf|--window-id needs an X window id
run --window-id EMPTY|--window-id needs an X window id
run --window-id +5|--window-id needs an X window id
run --window-id|--window-id needs an X window id
run --display EMPTY|--display needs the name of an X display
record|record needs a file name ending in .gif, .webm or .png
record out.mp4|the recording's name must end in .gif, .webm or .png
record a.gif b.gif|record takes one file name, not also "b.gif"
run out.gif|run takes no file name
frobnicate|no command "frobnicate"
run --frobnicate|run has no option "--frobnicate"
record out.gif --window|record has no option "--window"
config -fps|config has no option "-fps"
run --preview-fd 2|--preview-fd needs a descriptor from 3 to 1023
run --preview-fd 1024|--preview-fd needs a descriptor
run --preview-fd 3x|--preview-fd needs a descriptor
run --preview-fd|--preview-fd needs a descriptor
config --preview-fd 3|config has no option "--preview-fd"
record out.gif --preview-fd 3|record has no option "--preview-fd"
run --preview-fd 3 --root|--preview-fd sends the frames to the settings window
EOF
# The settings window's own option is left out of the help, and takes only a stream socket.
whirlpane run --help
grep -q -- "--preview-fd" <<<"$out" && fail "run's help lists the settings window's --preview-fd"
timeout -k 5 30 "$whirlpane" --preview-fd 5 5</dev/null >"$work/out" 2>"$work/err"
status=$?
grep -qF "descriptor 5: it is not a stream socket" "$work/err" && [ "$status" -eq 1 ] \
    || fail "--preview-fd on a file: status $status, said: $(cat "$work/err")"
# The unknown option's message goes on with the options that command does take.
whirlpane record out.gif --window
takes=$(sed -n 2p <<<"$err")
[[ "$takes" == "record takes "*"--seconds N"*"--addon PATH"* && "$takes" != *"--window"* ]] \
    || fail "record's options not named: $err"
[ -z "$(ls -A "$work/here")" ] && [ ! -e "$store" ] \
    || fail "a refused command left files: $(ls -A "$work/here")"

# XSCREENSAVER_WINDOW, read as XScreenSaver's hacks read it: hexadecimal after 0x (as
# XScreenSaver and MATE write it), otherwise decimal (as xsecurelock writes it), blanks
# around it allowed. A wrong one is refused the same way; a good one gets as far as loading
# the add-on (here one that is not there).
for value in 0 0x0 00 -1 +5 536870912 0x20000000 0x100000000 18446744073709551617 1f 0x1g \
    ffffffffffffffffffff zz nan inf "" " " 0x "0x 1f" "1 2" 1f.0 31.0 0x1f.; do
    XSCREENSAVER_WINDOW=$value whirlpane --root --addon "$work/none"
    [ "$status" -eq 2 ] && grep -qF "whirlpane: XSCREENSAVER_WINDOW is not an X window id" <<<"$err" \
        || fail "XSCREENSAVER_WINDOW='$value': status $status, said: $err"
done
# The edges that are taken: on to the add-on, which is missing (status 1).
while IFS='|' read -r variable args; do
    read -ra words <<<"$args"
    if [ -n "$variable" ]; then
        XSCREENSAVER_WINDOW=$variable whirlpane "${words[@]}" --addon "$work/none"
    else
        whirlpane "${words[@]}" --addon "$work/none"
    fi
    [ "$status" -eq 1 ] && grep -qF 'not loading the add-on' <<<"$err" \
        || fail "'$variable' '$args' refused: status $status, said: $err"
done <<'EOF'
0x1f|--root
0x1FFFFFFF|-root
536870911|--root
31|--root
00000000000000000031|--root
 0x1f |--root
	31	|-root
|run --seconds 86400
|record out.gif --seconds 0.01
|config --seconds 1e-2
|--window-id 536870911
|--window-id 0x1fffffff
|--root --window-id 0X1F
EOF

# A hack's options that cannot apply: each named once, and the run goes on.
while IFS='|' read -r args says; do
    read -ra words <<<"$args"
    whirlpane "${words[@]}" --addon "$work/none"
    notes=$(grep -c '^whirlpane: ignoring' <<<"$err")
    if [ -n "$says" ]; then
        [ "$notes" -eq 1 ] && grep -qF "whirlpane: ignoring $says" <<<"$err" && [ "$status" -eq 1 ] \
            || fail "'$args': status $status, said: $err"
    else
        [ "$notes" -eq 0 ] && [ "$status" -eq 1 ] || fail "'$args': status $status, said: $err"
    fi
done <<'EOF'
-root -window -window|-window: as a hack the saver draws into the window it is given
-window-id 0x1f --window|--window: as a hack
-fps -window -fps|-fps: the frame rate is shown only in a hack's window (-root or -window-id)
-root -fps|
-window -fps -no-fps|
EOF

# -display takes the display instead of $DISPLAY: this Xvfb's, or one that is not there.
here=$DISPLAY
DISPLAY= whirlpane -display "$here" -window --seconds 0.3
[ "$status" -eq 0 ] || fail "-display $here: status $status, said: $err"
DISPLAY=$here whirlpane -display :4095 -window --seconds 0.3
[ "$status" -eq 3 ] || fail "-display :4095: status $status, said: $err"

# No display: every mode that needs one ends with status 3 and names the display it tried, in
# the user's words, not those of SDL's drivers.
while IFS='|' read -r x wayland says; do
    for mode in run "run --window" --root "--window-id 0x1f" config; do
        read -ra words <<<"$mode"
        DISPLAY=$x WAYLAND_DISPLAY=$wayland whirlpane "${words[@]}" --seconds 1
        [ "$status" -eq 3 ] && grep -qxF -- "$says" <<<"${err#whirlpane: *: }" \
            && ! grep -qi 'not available\|driver' <<<"$err" \
            || fail "$mode with DISPLAY '$x', WAYLAND_DISPLAY '$wayland': status $status, said: $err"
    done
done <<'EOF'
||no display: neither DISPLAY nor WAYLAND_DISPLAY is set
:4095||cannot open the X display ":4095"
|wayland-none|cannot open the Wayland display "wayland-none"
:4095|wayland-none|cannot open the X display ":4095" nor the Wayland display "wayland-none"
EOF
# A name with a terminal's escape sequence in it is shown, not obeyed.
DISPLAY=$'\e]0;x\a:9' WAYLAND_DISPLAY= whirlpane run --seconds 1
[ "$status" -eq 3 ] && [ "$err" = 'whirlpane: cannot take the display: cannot open the X display "\x1b]0;x\x07:9"' ] \
    || fail "a display name with escapes: status $status, said: $(cat -A <<<"$err")"

# whirlpane-picture's seed: 32 bits, digits only.
for seed in -1 4294967296 99999999999999999999 abc "" " 7" 7x; do
    said=$("$picture" "$work/picture.png" --seed "$seed" 2>&1)
    status=$?
    [ "$status" -eq 2 ] && grep -qF -- "--seed needs a whole number from 0 to 4294967295" <<<"$said" \
        && [ ! -e "$work/picture.png" ] || fail "--seed '$seed': status $status, said: $said"
done
"$picture" "$work/picture.png" --seed 4294967295 >/dev/null && [ -s "$work/picture.png" ] \
    || fail "--seed 4294967295 made no picture"

# A first run: no store yet, and nothing said but the frame count; the path on stdout.
whirlpane record "$work/first.png" --seconds 0.1
[ "$status" -eq 0 ] && [ "$err" = "recorded 1 frame" ] && [ "$out" = "$work/first.png" ] \
    || fail "first run: status $status, stderr '$err', stdout '$out'"
whirlpane record "$work/first.gif" --seconds 1
[ "$status" -eq 0 ] && [ "$err" = "recorded 20 frames" ] \
    || fail "a GIF: status $status, stderr '$(cat -A "$work/err")'"
whirlpane run --window --seconds 0.3
[ "$status" -eq 0 ] && [ -z "$err$out" ] || fail "run with no store: status $status, said '$err' '$out'"
[ ! -e "$store" ] || fail "the store was written though nothing changed"
# The settings window closed with nothing changed leaves no folder behind, nor one above it.
XDG_CONFIG_HOME=$work/fresh/config whirlpane config --seconds 0.5
[ "$status" -eq 0 ] && [ ! -e "$work/fresh/config" ] \
    || fail "config with nothing changed: status $status, left: $(find "$work/fresh" 2>&1), said: $err"
# A damaged store: one line that says so, and the run goes on with the defaults.
mkdir -p "${store%/*}"
printf 'not our settings' >"$store"
whirlpane record "$work/second.png" --seconds 0.1
[ "$status" -eq 0 ] && [ "$err" = "whirlpane: the settings in $store are damaged; using the defaults
recorded 1 frame" ] || fail "damaged store: status $status, stderr '$err'"

[ "$failures" -eq 0 ] && echo "command line: ok"
exit "$failures"
