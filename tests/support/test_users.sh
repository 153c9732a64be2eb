# Sourced by tests that need other users.
#
# make_user PREFIX HOME makes a user whose name begins with PREFIX (at most 16 characters),
# unique to this run (the shell's pid and a random number follow), with that home in the
# password database (no folder is made), and sets made_user to its name. remove_test_users,
# run when the shell exits (call it from an EXIT trap that has more to do), ends every
# process of the users made and removes them. useradd and userdel are retried while another
# test holds the database's lock.
test_users=()
made_user=
make_user() {
    local prefix=$1 home=$2 attempt name
    for attempt in $(seq 50); do
        name=$prefix-$$-$RANDOM
        if useradd --no-create-home --home-dir "$home" --shell /usr/sbin/nologin \
            --user-group "$name" 2>/dev/null; then
            test_users+=("$name")
            made_user=$name
            return 0
        fi
        sleep 0.1
    done
    echo "FAIL: cannot make a user named $prefix-..." >&2
    return 1
}
remove_test_users() {
    local name attempt
    for name in "${test_users[@]}"; do
        # The name is this run's alone: whatever runs under it is this test's.
        for attempt in $(seq 50); do
            pkill -KILL -u "$name" 2>/dev/null || break
            sleep 0.1
        done
        for attempt in $(seq 50); do
            userdel "$name" 2>/dev/null && break
            id -u "$name" >/dev/null 2>&1 || break
            sleep 0.1
        done
    done
    test_users=()
}
# as_user NAME COMMAND...: the command as that user, with only the user's own groups.
as_user() {
    local name=$1
    shift
    setpriv --reuid="$(id -u "$name")" --regid="$(id -g "$name")" --init-groups "$@"
}

# reachable_by_all PATH: every user can read the file (and run it, if it is a program) and
# enter each folder above it.
reachable_by_all() {
    local path folder
    path=$(realpath -- "$1") || return 1
    [ -r "$path" ] && [ $(($(stat -c '0%a' -- "$path") & 04)) -ne 0 ] || return 1
    [ ! -x "$path" ] || [ $(($(stat -c '0%a' -- "$path") & 01)) -ne 0 ] || return 1
    folder=$(dirname -- "$path")
    while :; do
        [ $(($(stat -c '0%a' -- "$folder") & 01)) -ne 0 ] || return 1
        [ "$folder" = / ] && return 0
        folder=$(dirname -- "$folder")
    done
}

# make_reachable FOLDER FILE...: sets the array `reachable` to the files as every user can
# run them, in the order given: the files themselves when every user reaches them all (an
# installed program stays as it is), else copies of them all side by side in FOLDER, made
# and left mode 755 (its parents must be open to all). A clone in a 0700 folder is the usual
# reason. A copied program that finds its libraries through an absolute RUNPATH (the build
# tree's) gets copies of the libraries it needs from there in FOLDER/lib, and a RUNPATH that
# names that folder; so does a library copied so. A leak checker's suppressions file that
# not everyone can read is copied too, and LSAN_OPTIONS names the copy. The whirlpane
# command loads the add-on beside it: a copy of the command takes the add-on along.
make_reachable() {
    local folder=$1 file copy all=yes companion
    shift
    reachable=()
    for file in "$@"; do
        reachable_by_all "$file" || all=no
    done
    if [ "$all" = yes ]; then
        reachable=("$@")
    else
        mkdir -p "$folder/lib"
        chmod 755 "$folder" "$folder/lib"
        for file in "$@"; do
            copy=$folder/$(basename -- "$file")
            reachable_copy "$file" "$copy" || return 1
            reachable+=("$copy")
            companion=$(dirname -- "$(realpath -- "$file")")/Whirlpane
            if [ "$(basename -- "$file")" = whirlpane ] && [ -f "$companion" ] \
                && [ ! -e "$folder/Whirlpane" ]; then
                reachable_copy "$companion" "$folder/Whirlpane" || return 1
            fi
        done
    fi
    if [[ "${LSAN_OPTIONS:-}" =~ (^|:)suppressions=([^:]*) ]] \
        && ! reachable_by_all "${BASH_REMATCH[2]}"; then
        local suppressions=${BASH_REMATCH[2]}
        mkdir -p "$folder"
        chmod 755 "$folder"
        cp -- "$suppressions" "$folder/lsan.supp" && chmod 644 "$folder/lsan.supp" || return 1
        export LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=$suppressions/suppressions=$folder/lsan.supp}
    fi
    for file in "${reachable[@]}"; do
        reachable_by_all "$file" || { echo "FAIL: $file cannot be reached by every user" >&2; return 1; }
    done
}
# reachable_copy FILE COPY: the copy readable by all, a program with its libraries beside it.
reachable_copy() {
    cp -L -- "$1" "$2" && chmod a+rX "$2" && reachable_libraries "$2" "$(dirname -- "$2")/lib"
}
# reachable_libraries FILE LIBRARY_FOLDER: the libraries FILE needs from the folders of its
# RUNPATH, copied into LIBRARY_FOLDER (each once), and its RUNPATH set to that folder.
reachable_libraries() {
    local file=$1 libraries=$2 runpath needed folder found=no folders
    runpath=$(patchelf --print-rpath "$file" 2>/dev/null) || return 0 # not a dynamic ELF file
    [ -n "$runpath" ] || return 0
    IFS=: read -ra folders <<<"$runpath"
    for needed in $(patchelf --print-needed "$file"); do
        for folder in "${folders[@]}"; do
            [ -f "$folder/$needed" ] || continue
            if [ ! -e "$libraries/$needed" ]; then
                cp -L -- "$folder/$needed" "$libraries/$needed" || return 1
                chmod 755 "$libraries/$needed"
                reachable_libraries "$libraries/$needed" "$libraries" || return 1
                # The platform library loads its window loader from its own folder.
                if [ -f "$folder/whirlpane-window-loader.so" ] \
                    && [ ! -e "$libraries/whirlpane-window-loader.so" ]; then
                    cp -L -- "$folder/whirlpane-window-loader.so" "$libraries/" \
                        && chmod 755 "$libraries/whirlpane-window-loader.so" || return 1
                fi
            fi
            found=yes
            break
        done
    done
    [ "$found" = no ] || patchelf --set-rpath "$libraries" "$file"
}
