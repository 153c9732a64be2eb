# Sourced by tests that need other users: make_user NAME HOME makes a user of that name with
# that home in the password database (no folder is made) and prints its uid; the users made
# are removed when the shell exits (call remove_test_users from an EXIT trap that has more
# to do). useradd and userdel are retried while another test holds the database's lock.
test_users=()
make_user() {
    local name=$1 home=$2 attempt
    for attempt in $(seq 50); do
        if useradd --no-create-home --home-dir "$home" --shell /usr/sbin/nologin \
            --user-group "$name" 2>/dev/null; then
            test_users+=("$name")
            id -u "$name"
            return 0
        fi
        id -u "$name" >/dev/null 2>&1 && { echo "FAIL: user $name exists already" >&2; return 1; }
        sleep 0.1
    done
    echo "FAIL: cannot make user $name" >&2
    return 1
}
remove_test_users() {
    local name attempt
    for name in "${test_users[@]}"; do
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
