#!/usr/bin/env bash
# A recording whose file the final rename could never put in place is refused at once,
# before its first frame, with the reason, and leaves the file there as it was: another
# user's file in a sticky folder, a file something is mounted on, an immutable file (where the
# file system has the attribute). Beside them, the user's own file in the sticky folder is
# replaced as always. No display is needed.
#   doomed_recording.sh WHIRLPANE
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || { echo "doomed recordings: skipped, needs root to make users and mounts"; exit 0; }

make_work
open_work_to_users
cleanup() {
    umount "$work/mounted.gif" 2>/dev/null || true
    chattr -i "$work/sticky/fixed.gif" 2>/dev/null || true
}
on_exit cleanup
make_user wp-doomed "$work/home" || exit 1
user=$made_user
make_user wp-owner "$work/other" || exit 1
other=$made_user
# The user records with a command it can reach; root with the same.
make_reachable "$work/bin" "$whirlpane" || exit 1
whirlpane=${reachable[0]}
mkdir -p "$work/home" "$work/sticky"
chown "$user:" "$work/home"
chmod 1777 "$work/sticky"
for name in theirs.gif theirs.webm theirs.png; do
    echo before >"$work/sticky/$name"
    chown "$other:" "$work/sticky/$name"
    chmod 666 "$work/sticky/$name"
done
echo before >"$work/sticky/mine.gif"
chown "$user:" "$work/sticky/mine.gif"
echo before >"$work/mounted.gif"
echo before >"$work/elsewhere.gif"
mount --bind "$work/elsewhere.gif" "$work/mounted.gif" || { echo "FAIL: cannot bind-mount"; exit 1; }
echo before >"$work/sticky/fixed.gif"
chown "$user:" "$work/sticky/fixed.gif"
immutable=no
chattr +i "$work/sticky/fixed.gif" 2>/dev/null && immutable=yes

failures=0
# who | file | what is said (empty: recorded)
while IFS='|' read -r who file says; do
    [ "$file" = sticky/fixed.gif ] && [ "$immutable" = no ] && continue
    runner=()
    [ "$who" = root ] || runner=(as_user "$user")
    # A recording of a minute that runs at all is still running when the timeout ends it.
    out=$(cd "$work" && "${runner[@]}" timeout 20 env -i PATH=/usr/bin:/bin HOME="$work/home" \
        "$whirlpane" record "$work/$file" --seconds "$([ -n "$says" ] && echo 60 || echo 0.1)" 2>&1)
    status=$?
    bad=""
    if [ -n "$says" ]; then
        [ "$status" -eq 1 ] || bad="status $status"
        grep -qF -- "$says" <<<"$out" || bad="$bad; no \"$says\""
        [ "$(cat "$work/$file")" = before ] || bad="$bad; the file changed"
        grep -q "frame" <<<"$out" && bad="$bad; frames were recorded"
    else
        [ "$status" -eq 0 ] || bad="status $status"
        [ "$(head -c 6 "$work/$file")" = GIF89a ] || bad="$bad; no recording in it"
    fi
    left=$(find "$work" -name '*.whirlpane-*' | head -n 3)
    [ -z "$left" ] || bad="$bad; left: $left"
    if [ -n "$bad" ]; then
        echo "FAIL: $who into $file: $bad; said:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    else
        echo "$who into $file: ok"
    fi
done <<'CASES'
user|sticky/theirs.gif|a sticky folder, only its owner can replace it
user|sticky/theirs.webm|a sticky folder, only its owner can replace it
user|sticky/theirs.png|a sticky folder, only its owner can replace it
root|mounted.gif|something is mounted on it
user|sticky/fixed.gif|it is immutable
user|sticky/mine.gif|
root|sticky/theirs.gif|
CASES

[ "$failures" = 0 ] && echo "doomed recordings: refused at once"
exit $((failures > 0))
