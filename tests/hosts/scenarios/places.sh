#!/usr/bin/env bash
# The whirlpane command keeps to places of the user's own. Without a usable HOME it takes
# the home from the password database (a relative XDG_* folder counts as unset), and with no
# home at all it says so and stops. It loads no add-on that another user could have put in
# place or changed: the file, its folders and a link leading to it are looked at. Run as
# root: two users are made for it, one running the command, one planting files.
#   places.sh WHIRLPANE ADDON
set -uo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
addon=$2
[ "$(id -u)" -eq 0 ] || { echo "places: skipped, needs root to make users"; exit 0; }

make_work
open_work_to_users
make_user wp-places "$work/home" || exit 1
user=$made_user
make_user wp-planter "$work/other" || exit 1
other=$made_user
# The users run the command and the add-on from where they can reach them.
make_reachable "$work/bin" "$whirlpane" "$addon" || exit 1
whirlpane=${reachable[0]}
addon=${reachable[1]}
mkdir -p "$work/home" "$work/other" "$work/out"
chown "$user:" "$work/home" "$work/out"
chown "$other:" "$work/other"

failures=0
# run CASE EXPECTED_STATUS EXPECTED_TEXT ENV... -- ARGS...: the command as the user, with
# exactly the environment given.
run() {
    local case=$1 status=$2 says=$3 environment=() out got
    shift 3
    while [ "$1" != "--" ]; do environment+=("$1"); shift; done
    shift
    out=$(cd "$work/out" && as_user "$user" env -i PATH=/usr/bin:/bin "${environment[@]}" \
        "$whirlpane" record "$work/out/x.gif" --seconds 0.1 "$@" 2>&1)
    got=$?
    if [ "$got" -ne "$status" ] || ! grep -qF -- "$says" <<<"$out"; then
        echo "FAIL: $case: status $got (expected $status), said:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    fi
}

# Where the settings are looked for, by the warning that names the store: a damaged one in
# each place it may be looked for.
for folder in "$work/home/.config" "$work/other/.config" "$work/out/config"; do
    mkdir -p "$folder/whirlpane"
    echo damaged >"$folder/whirlpane/settings"
done
chown -R "$user:" "$work/home/.config" "$work/out/config"
chown -R "$other:" "$work/other/.config"
chmod -R a+rX "$work/other/.config"
store="the settings in $work/home/.config/whirlpane/settings are damaged"
run "HOME unset" 0 "$store" --
run "HOME empty" 0 "$store" HOME= --
run "HOME relative" 0 "$store" HOME=home --
run "HOME relative, relative XDG folders" 0 "$store" HOME=. XDG_CONFIG_HOME=config XDG_DATA_HOME=data --
run "HOME absolute" 0 "the settings in $work/other/.config/whirlpane/settings are damaged" \
    HOME="$work/other" --
run "XDG_CONFIG_HOME absolute" 0 "the settings in $work/out/config/whirlpane/settings are damaged" \
    XDG_CONFIG_HOME="$work/out/config" --

# A user id the password database does not know, with no HOME: nowhere of its own at all.
out=$(cd "$work/out" && setpriv --reuid=3999999 --regid=3999999 --clear-groups \
    env -i PATH=/usr/bin:/bin "$whirlpane" record "$work/out/y.gif" --seconds 0.1 2>&1)
status=$?
if [ "$status" -ne 1 ] || ! grep -q "cannot find your home folder" <<<"$out" || [ -e "$work/out/y.gif" ]; then
    echo "FAIL: no home: status $status, said: $out"
    failures=$((failures + 1))
fi

# Add-ons in places of every kind: OWNER MODE FOLDER_OWNER FOLDER_MODE, and what is said.
place() { # place NAME FILE_OWNER FILE_MODE FOLDER_OWNER FOLDER_MODE: prints the file's path
    local folder="$work/places/$1"
    mkdir -p "$folder"
    cp "$addon" "$folder/Whirlpane"
    chown "$2:" "$folder/Whirlpane"
    chmod "$3" "$folder/Whirlpane"
    chown "$4:" "$folder"
    chmod "$5" "$folder"
    echo "$folder/Whirlpane"
}
mkdir -p "$work/places"
chmod 755 "$work/places"
while read -r name owner mode folder_owner folder_mode status says; do
    path=$(place "$name" "$owner" "$mode" "$folder_owner" "$folder_mode")
    run "add-on $name" "$status" "$says" HOME="$work/home" -- --addon "$path"
done <<EOF_CASES
own          $user  755 $user  755  0 recorded
root's       root   755 $user  755  0 recorded
sticky       $user  755 root   1777 0 recorded
other's      $other 755 $user  755  1 belongs to user id $(id -u "$other")
world-write  $user  666 $user  755  1 can be changed by other users
group-write  $user  775 $user  755  1 can be changed by other users
open-folder  $user  755 $user  777  1 other users can replace what the folder
group-folder $user  755 $user  775  1 other users can replace what the folder
others-dir   $user  755 $other 755  1 the folder $work/places/others-dir belongs to user id
EOF_CASES

# A folder further up that belongs to someone else, and links: followed to the file itself.
mkdir -p "$work/places/above/mine"
path=$(place above/mine "$user" 755 "$user" 755)
chown "$other:" "$work/places/above"
run "add-on below another user's folder" 1 "the folder $work/places/above belongs to" \
    HOME="$work/home" -- --addon "$path"
as_user "$user" ln -s "$work/places/other's/Whirlpane" "$work/home/link"
run "own link to another user's add-on" 1 "the file it leads to, $work/places/other's/Whirlpane," \
    HOME="$work/home" -- --addon "$work/home/link"
as_user "$user" ln -sf "$work/places/own/Whirlpane" "$work/home/link"
run "own link to own add-on" 0 recorded HOME="$work/home" -- --addon "$work/home/link"

# Looked for, not given: a planted one in the user's screen-saver folder is passed by, with
# one line saying so, and the one beside the command loaded instead.
savers="$work/home/.local/share/whirlpane/boot/home/config/add-ons/Screen Savers"
mkdir -p "$savers"
chown -R "$user:" "$work/home/.local"
cp "$addon" "$savers/Whirlpane"
chown "$other:" "$savers/Whirlpane"
run "planted in the screen-saver folder" 0 "not loading the add-on \"$savers/Whirlpane\"" \
    HOME="$work/home" --

# The add-on run as a program, told to go there with no HOME: into the screen-saver folder
# of the password database's home; with no home at all, nowhere, and it says why. The alert
# asks on a terminal (script(1) makes one) since there is no display.
launch() { # launch FILE RUNNER...: prints what it said
    local file=$1
    shift
    printf '1\n' | "$@" script -qec "env -i PATH=/usr/bin:/bin '$file'" /dev/null 2>&1
}
mkdir -p "$work/downloads"
cp "$addon" "$work/downloads/Whirlpane"
chown -R "$user:" "$work/downloads"
out=$(cd "$work/downloads" && launch "$work/downloads/Whirlpane" as_user "$user")
if [ ! -f "$savers/Whirlpane" ] || [ "$(stat -c %U "$savers/Whirlpane")" != "$user" ] \
    || [ -e "$work/downloads/Whirlpane" ]; then
    echo "FAIL: Go there with HOME unset did not move the add-on to $savers; said: $out"
    failures=$((failures + 1))
fi
mkdir -p "$work/nobodys"
cp "$addon" "$work/nobodys/Whirlpane"
chown -R 3999999:3999999 "$work/nobodys"
out=$(cd "$work/nobodys" && launch "$work/nobodys/Whirlpane" setpriv --reuid=3999999 \
    --regid=3999999 --clear-groups)
if [ ! -f "$work/nobodys/Whirlpane" ] || ! grep -q "cannot find your home folder" <<<"$out"; then
    echo "FAIL: Go there with no home at all: the add-on moved, or nothing said why; said: $out"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "places: ok"
exit "$failures"
