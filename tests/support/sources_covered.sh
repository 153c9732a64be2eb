#!/usr/bin/env bash
# Every .cpp under platform/src and hosts/whirlpane has a test file of its name (Name.cpp:
# NameTest.cpp anywhere under tests/) or a row in tests/README.md naming what covers it; each
# row's source and each file it names exist, so that the map cannot go stale.
#   sources_covered.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
readme=$source_dir/tests/README.md
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

declare -A tested rows
while IFS= read -r test; do
    name=${test##*/}
    tested[${name%Test.cpp}]=1
done < <(cd "$source_dir/tests" && find . -name '*Test.cpp')

# | `SOURCE` | `COVERING`, `COVERING` (a note) |
while IFS= read -r line; do
    [[ "$line" =~ ^\|\ \`([^\`]+\.cpp)\`\ \|(.*)\|$ ]] || continue
    source=${BASH_REMATCH[1]} covering=${BASH_REMATCH[2]}
    rows[$source]=1
    [ -f "$source_dir/$source" ] || fail "README.md names $source, which is not in the tree"
    named=0
    while [[ "$covering" =~ \`([^\`]+)\`(.*) ]]; do
        covering=${BASH_REMATCH[2]}
        named=$((named + 1))
        [ -f "$source_dir/tests/${BASH_REMATCH[1]}" ] \
            || fail "README.md says tests/${BASH_REMATCH[1]} covers $source, and there is no such file"
    done
    [ "$named" -gt 0 ] || fail "README.md names nothing that covers $source"
done <"$readme"

checked=0
while IFS= read -r source; do
    checked=$((checked + 1))
    name=${source##*/}
    [ -n "${tested[${name%.cpp}]:-}" ] || [ -n "${rows[$source]:-}" ] \
        || fail "$source has no test file of its name and no row in tests/README.md"
done < <(cd "$source_dir" && find platform/src hosts/whirlpane -name '*.cpp' | sort)

[ "$checked" -gt 0 ] || fail "no source file found under $source_dir"
[ "$failures" -eq 0 ] && echo "sources covered: $checked files, ${#rows[@]} of them through tests/README.md"
exit $((failures > 0))
