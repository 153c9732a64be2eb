#!/usr/bin/env bash
# `whirlpane xscreensaver` puts the hack where XScreenSaver's users look for it. As an
# ordinary user made for the test: the user's ~/.xscreensaver keeps every line it had, gains
# Whirlpane once, and keeps its mode; a link, a FIFO and another user's file are refused and
# left as they were. Then the real XScreenSaver and its settings program, on an Xvfb of their
# own: the settings list shows Whirlpane, picking it there shows it drawing in the preview
# and makes it the one saver, and activating XScreenSaver then draws it on the screen.
#   xscreensaver_list.sh WHIRLPANE (the command as built, or as installed)
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$(realpath "$1")

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to make the ordinary users XScreenSaver runs as"
    exit 0
fi
make_work /tmp/whirlpane-list-XXXXXX
open_work_to_users
make_user wp-list "$work/home"
user=$made_user
mkdir -p "$work/home"
make_reachable "$work/bin" "$whirlpane" "$support/with_xvfb.sh"
whirlpane=${reachable[0]} with_xvfb=${reachable[1]}
fail_goes_on=1
# add HOME: the command as the user; sets status and said.
add() {
    said=$(as_user "$user" env -i HOME="$1" PATH=/usr/bin:/bin timeout 10 "$whirlpane" xscreensaver 2>&1)
    status=$?
}

# A file of the user's own, with settings and comments of its own: kept line for line.
file=$work/home/.xscreensaver
cat >"$file" <<'FILE'
# XScreenSaver Preferences File
mode:		one
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
textLiteral:	Hello, \
		world
FILE
chown -R "$user:" "$work/home"
chmod 600 "$file"
cp "$file" "$work/original"
set +e
add "$work/home"
[ "$status" -eq 0 ] && grep -qF "Added Whirlpane" <<<"$said" || fail "first time: status $status, said: $said"
[ "$(grep -cxF -f "$work/original" "$file")" -eq "$(wc -l <"$work/original")" ] \
    && diff <(grep -xF -f "$work/original" "$file") "$work/original" >/dev/null \
    || fail "the user's lines are not all kept, in order: $(diff "$work/original" "$file")"
[ "$(stat -c '%a %U' "$file")" = "600 $user" ] || fail "the file is now $(stat -c '%a %U' "$file")"
cp "$file" "$work/added"
add "$work/home"
[ "$status" -eq 0 ] && grep -qF "already" <<<"$said" && cmp -s "$file" "$work/added" \
    || fail "second time: status $status, said: $said"
[ -z "$(find "$work/home" -name '*whirlpane-*')" ] || fail "a temporary file is left: $(ls -a "$work/home")"

# Unsafe files, and a home that cannot be written: refused with status 1 and a reason, left
# as they were.
# name | how the file is made in an empty home | what is said
while IFS='|' read -r name make says; do
    home=$work/$name
    mkdir -p "$home"
    (cd "$home" && eval "$make")
    chown -h "$user:" "$home" "$home/.xscreensaver" 2>/dev/null
    [ "$name" = others ] && chown root: "$home/.xscreensaver"
    before=$(ls -l --time-style=+%s.%N "$home" "$work/target" 2>&1)
    add "$home"
    [ "$status" -eq 1 ] && grep -qF -- "$says" <<<"$said" \
        && [ "$(ls -l --time-style=+%s.%N "$home" "$work/target" 2>&1)" = "$before" ] \
        || fail "$name: status $status, said: $said"
done <<EOF
link|echo 'mode: one' >"$work/target"; chown "$user:" "$work/target"; ln -s "$work/target" .xscreensaver|it is a symbolic link
fifo|mkfifo .xscreensaver|it is a FIFO, not a regular file
others|echo 'mode: one' >.xscreensaver; chmod 644 .xscreensaver|belongs to user id 0, not to you
read-only|echo 'mode: one' >.xscreensaver; chmod 555 .|cannot write $work/read-only/.xscreensaver: Permission denied
EOF
set -e

# The real XScreenSaver and its settings program, in a D-Bus session of their own as a
# desktop's would be.
cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs as the user, inside the X server. Writes what it saw into $HOME/result.
cd "$HOME"
result() { echo "$*" >"$HOME/result"; exit 0; }
# hack_pid preview|saver: the running hack drawing into the settings' preview (a window it
# is given) or on the screen (-root alone).
hack_pid() {
    pgrep -u "$USER" -x whirlpane | while read -r pid; do
        line=$(tr '\0' ' ' <"/proc/$pid/cmdline")
        case "$1:$line" in
        preview:*-window-id*) echo "$pid" ;;
        saver:*-window-id*) ;;
        saver:*-root*) echo "$pid" ;;
        esac
    done | head -n 1
}
lit() { convert "$1" -format '%[fx:maxima>0.05]' info:; }
xscreensaver -no-splash -verbose >"$HOME/xscreensaver.log" 2>&1 &
for _ in $(seq 200); do
    xscreensaver-command -version >/dev/null 2>&1 && break
    sleep 0.1
done
xscreensaver-settings >"$HOME/settings.log" 2>&1 &
window=
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^XScreenSaver' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || result "the settings window never appeared"
sleep 1
# Into the list of savers (its first row), then the name typed: the list's own search
# selects the saver of that name, if it lists one.
xdotool mousemove --sync 100 160 click 1
sleep 0.3
xdotool type --delay 50 Whirlpane
preview=
for _ in $(seq 100); do
    preview=$(hack_pid preview)
    [ -n "$preview" ] && break
    sleep 0.1
done
[ -n "$preview" ] || result "picking Whirlpane in the list ran no preview"
id=$(tr '\0' '\n' <"/proc/$preview/cmdline" | grep -A1 -x -- '--window-id' | tail -n 1)
shown=0
for _ in $(seq 50); do
    sleep 0.2
    import -window "$id" "$HOME/preview.png" 2>/dev/null || continue
    shown=$(lit "$HOME/preview.png")
    [ "$shown" = 1 ] && break
done
[ "$shown" = 1 ] || result "the preview stays dark"
# Picked in "only one" mode, it is now the saver: activating XScreenSaver runs it.
for _ in $(seq 50); do
    grep -q '^selected:' "$HOME/.xscreensaver" && break
    sleep 0.1
done
xscreensaver-command -activate >/dev/null
saver=
for _ in $(seq 100); do
    saver=$(hack_pid saver)
    [ -n "$saver" ] && break
    sleep 0.1
done
[ -n "$saver" ] || result "activating XScreenSaver did not run Whirlpane"
shown=0
for _ in $(seq 50); do
    sleep 0.2
    import -window root "$HOME/saver.png" 2>/dev/null || continue
    shown=$(convert "$HOME/saver.png" -crop 1280x960+0+32 +repage -fill white +opaque black \
        -format '%[fx:mean>0.3]' info:)
    [ "$shown" = 1 ] && break
done
[ "$shown" = 1 ] || result "the activated saver does not fill the screen"
xscreensaver-command -deactivate >/dev/null 2>&1
xscreensaver-command -exit >/dev/null 2>&1
result done
INSIDE
chmod 755 "$work/inside.sh"
cp "$work/added" "$work/home/.xscreensaver"
chown -R "$user:" "$work/home"
cp "$work/inside.sh" "$work/home/"
as_user "$user" env -i HOME="$work/home" USER="$user" PATH="$(dirname "$whirlpane"):/usr/bin:/bin" \
    LANG=C.UTF-8 "$with_xvfb" -s "-screen 0 1280x1024x24" dbus-run-session -- "$work/home/inside.sh" \
    >"$work/session.log" 2>&1 || true
result=$(cat "$work/home/result" 2>/dev/null || echo "no result")
if [ "$result" != done ]; then
    fail "XScreenSaver: $result"
    tail -n 20 "$work/home/xscreensaver.log" "$work/home/settings.log" 2>/dev/null | sed 's/^/    /'
fi

[ "$failures" -eq 0 ] && echo "xscreensaver list: ok"
exit "$failures"
