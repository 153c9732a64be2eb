#!/usr/bin/env bash
# The whirlpane command names what is wrong with an add-on it cannot use, and fails.
#   addon_errors.sh WHIRLPANE NOT_AN_ADDON_LIBRARY
set -uo pipefail
whirlpane=$1
library=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
printf 'just text\n' >"$work/text"
failures=0
expect() {
    local path=$1 says=$2 out status
    out=$("$whirlpane" record "$work/x.gif" --seconds 1 --addon "$path" 2>&1)
    status=$?
    if [ "$status" -eq 0 ] || ! grep -q -- "$says" <<<"$out"; then
        echo "FAIL: --addon $path: status $status, said: $out"
        failures=$((failures + 1))
    fi
}
expect "$work/missing" "No such file"
expect "$work/text" "not an ELF file"
expect "$work" "it is a directory, not a regular file"
expect "$library" "lacks module_initialize, module_cleanup"
[ ! -e "$work/x.gif" ] || { echo "FAIL: a recording was made"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "add-on errors: ok"
exit "$failures"
