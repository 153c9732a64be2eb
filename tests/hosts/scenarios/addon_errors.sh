#!/usr/bin/env bash
# The whirlpane command names what is wrong with an add-on it cannot use, and fails; given
# none, it looks in the user's screen-saver folder, then the system's, then beside itself.
#   addon_errors.sh WHIRLPANE NOT_AN_ADDON_LIBRARY SYSTEM_ADDON_FOLDER
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
library=$2
system=$3
program=$whirlpane
make_home
printf 'just text\n' >"$work/text"
failures=0
expect() {
    local path=$1 says=$2 out status
    if [ -n "$path" ]; then
        out=$("$program" record "$work/x.gif" --seconds 1 --addon "$path" 2>&1)
    else
        out=$("$program" record "$work/x.gif" --seconds 1 2>&1)
    fi
    status=$?
    if [ "$status" -eq 0 ] || ! grep -qF -- "$says" <<<"$out"; then
        echo "FAIL: ${path:+--addon $path}${path:-the places looked in}: status $status, said: $out"
        failures=$((failures + 1))
    fi
}
expect "$work/missing" "No such file"
expect "$work/text" "not an ELF file"
expect "$work" "it is a directory, not a regular file"
expect "$library" "lacks module_initialize, module_cleanup"

# A copy of the command, with no add-on beside it, and none in the screen-saver folder.
mkdir -p "$work/bin"
cp "$whirlpane" "$work/bin/whirlpane"
program=$work/bin/whirlpane
folder="$work/data/whirlpane/boot/home/config/add-ons/Screen Savers"
if [ -e "$system/Whirlpane" ]; then
    echo "(an add-on is installed in $system: the places are not checked)"
else
    expect "" "looked for \"$folder/Whirlpane\" \"$system/Whirlpane\" \"$work/bin/Whirlpane\""
fi
# The screen-saver folder's comes before the one beside the command.
cp "$library" "$work/bin/Whirlpane"
mkdir -p "$folder"
cp "$work/text" "$folder/Whirlpane"
expect "" "\"$folder/Whirlpane\" is not an add-on"
[ ! -e "$work/x.gif" ] || { echo "FAIL: a recording was made"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "add-on errors: ok"
exit "$failures"
