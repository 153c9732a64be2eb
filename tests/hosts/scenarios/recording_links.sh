#!/usr/bin/env bash
# A recording's name that is a symbolic link, or leads through one, is followed only when
# the link belongs to the user who records or to root; through another user's link nothing
# is written and the message says whose link it is. Root records in a sticky folder, as does
# an ordinary user; a second user plants links. No display is needed.
#   recording_links.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
[ "$(id -u)" -eq 0 ] || { echo "recording links: skipped, needs root to make users"; exit 0; }

make_work
open_work_to_users
make_user wp-links "$work/home" || exit 1
user=$made_user
make_user wp-linker "$work/other" || exit 1
other=$made_user
make_reachable "$work/bin" "$whirlpane" || exit 1
whirlpane=${reachable[0]}
mkdir -p "$work/home" "$work/other" "$work/sticky" "$work/protected"
chown "$user:" "$work/home"
chown "$other:" "$work/other"
chmod 1777 "$work/sticky"
chmod 755 "$work/protected"

failures=0
# check CASE WHO NAME TARGET FOLLOWED [SAYS]: WHO records NAME; TARGET (a file holding
# "before", or a name that should then exist) is replaced or made when FOLLOWED is yes, and
# left as it was otherwise.
check() {
    local case=$1 who=$2 name=$3 target=$4 followed=$5 says=${6:-} out status runner=()
    [ "$who" = root ] || runner=(as_user "$who")
    local before=absent
    [ -e "$target" ] && before=$(cat "$target")
    out=$(cd "$work" && "${runner[@]}" env -i PATH=/usr/bin:/bin HOME="$work/$who-home" \
        "$whirlpane" record "$name" --seconds 0.1 2>&1)
    status=$?
    local bad=""
    if [ "$followed" = yes ]; then
        [ "$status" -eq 0 ] || bad="status $status"
        [ "$(head -c 6 "$target" 2>/dev/null)" = GIF89a ] || bad="$bad; $target is no recording"
    else
        [ "$status" -eq 1 ] || bad="status $status"
        grep -qF -- "$says" <<<"$out" || bad="$bad; no \"$says\""
        local now=absent
        [ -e "$target" ] && now=$(cat "$target")
        [ "$now" = "$before" ] || bad="$bad; $target changed"
    fi
    if [ -n "$bad" ]; then
        echo "FAIL: $case: $bad; said:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    fi
}
# plant OWNER LINK TARGET: a link of OWNER's.
plant() {
    rm -f "$2"
    ln -s "$3" "$2"
    chown -h "$1:" "$2"
}
victim() { # a file of root's that a recording must not replace
    echo before >"$1"
    chmod 644 "$1"
}
whose="is a symbolic link of user id $(id -u "$other")'s"

victim "$work/protected/passwd"
plant "$other" "$work/sticky/out.gif" "$work/protected/passwd"
check "root through another user's link in a sticky folder" root "$work/sticky/out.gif" \
    "$work/protected/passwd" no "$work/sticky/out.gif $whose"

plant "$other" "$work/other/out.gif" "$work/protected/passwd"
check "root through another user's link in that user's folder" root "$work/other/out.gif" \
    "$work/protected/passwd" no "$whose"

victim "$work/protected/secret.gif"
plant "$other" "$work/sticky/folder" "$work/protected"
check "root through another user's link to a folder" root "$work/sticky/folder/secret.gif" \
    "$work/protected/secret.gif" no "$work/sticky/folder $whose"
check "root into a new file through another user's link to a folder" root \
    "$work/sticky/folder/new.gif" "$work/protected/new.gif" no "$whose"

victim "$work/home/mine.gif"
chown "$user:" "$work/home/mine.gif"
plant "$other" "$work/sticky/yours.gif" "$work/home/mine.gif"
check "a user through another user's link" "$user" "$work/sticky/yours.gif" \
    "$work/home/mine.gif" no "$whose"

plant root "$work/sticky/roots.gif" "$work/protected/kept.gif"
victim "$work/protected/kept.gif"
check "root through its own link" root "$work/sticky/roots.gif" "$work/protected/kept.gif" yes
[ -L "$work/sticky/roots.gif" ] || { echo "FAIL: root's link was replaced"; failures=$((failures + 1)); }

plant "$user" "$work/sticky/own.gif" "$work/home/own.gif"
victim "$work/home/own.gif"
chown "$user:" "$work/home/own.gif"
check "a user through a link of its own" "$user" "$work/sticky/own.gif" "$work/home/own.gif" yes

plant root "$work/sticky/given.gif" "home/given.gif"
plant "$user" "$work/sticky/home" ../home
check "a user through root's relative link and a folder link of its own" "$user" \
    "$work/sticky/given.gif" "$work/home/given.gif" yes

plant "$user" "$work/home/ahead.gif" "later.gif"
check "a user's own link to a file not there yet" "$user" "$work/home/ahead.gif" \
    "$work/home/later.gif" yes

[ "$failures" -eq 0 ] && echo "recording links: ok"
exit "$failures"
