#!/usr/bin/env bash
# The man page as built reads cleanly in terminals of every common width: groff warns of
# nothing (a line it cannot break or adjust shows as a ragged or overflowing line).
#   man_page.sh MAN_PAGE
set -uo pipefail
page=$1
failures=0
for width in 80 72 60 50 40; do
    warnings=$(MANWIDTH=$width MAN_KEEP_FORMATTING=1 man -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "FAIL: at $width columns:"
        sed 's/^/    /' <<<"$warnings"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "man page: ok"
exit "$failures"
