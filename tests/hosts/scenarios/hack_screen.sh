# Sourced by the tests of the hosts that run whirlpane as a hack on a 1280 x 1024 screen.
#
# Inside the X server, as the host's user:
#   hack_running           whether one of this user's whirlpane processes runs (one that
#                          has ended but is not yet reaped by its host does not count)
#   wait_for_hack SECONDS  until one runs; false if none did
#   shoot_saver DIR        once the saver's colours are up, two shots half a second apart:
#                          DIR/first.png and DIR/second.png
#   time_until_gone        after the host was told to stop it: the milliseconds until no
#                          hack runs (since the call), or "never" after 5 s
# Outside, with ImageMagick:
#   check_saver_shots DIR  the 4:3 picture scaled to 1280 x 960 between black bars of 32
#                          rows, more than half of it lit, its colours moving; prints what
#                          was wrong and fails, or prints the figures
hack_running() {
    local pid
    for pid in $(pgrep -u "$(id -u)" -x whirlpane); do
        case "$(ps -o stat= -p "$pid" 2>/dev/null)" in
        Z* | "") ;;
        *) return 0 ;;
        esac
    done
    return 1
}
wait_for_hack() {
    local _
    for _ in $(seq 1 $(($1 * 10))); do
        hack_running && return 0
        sleep 0.1
    done
    return 1
}
shoot_saver() {
    local dir=$1 _ lit
    # The first picture is drawn at once and held; wait for its colours to come up.
    for _ in $(seq 1 100); do
        sleep 0.1
        import -window root "$dir/first.png" 2>/dev/null || continue
        lit=$(convert "$dir/first.png" -crop 1280x960+0+32 +repage -format '%[fx:maxima>0.05]' info:)
        [ "$lit" = 1 ] && break
    done
    sleep 1
    import -window root "$dir/first.png"
    sleep 0.5
    import -window root "$dir/second.png"
}
time_until_gone() {
    local start _
    start=$(date +%s%N)
    for _ in $(seq 1 100); do
        if ! hack_running; then
            echo $((($(date +%s%N) - start) / 1000000))
            return
        fi
        sleep 0.05
    done
    echo never
}
check_saver_shots() {
    local dir=$1 bar max lit changed
    for bar in 1280x32+0+0 1280x32+0+992; do
        max=$(convert "$dir/first.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
        [ "$max" = 0 ] || { echo "the bar $bar is not black"; return 1; }
    done
    lit=$(convert "$dir/first.png" -crop 1280x960+0+32 +repage -fill white +opaque black \
        -format '%[fx:mean]' info:)
    awk -v lit="$lit" 'BEGIN { exit !(lit > 0.5) }' || { echo "only $lit of the screen shows the saver"; return 1; }
    changed=$(compare -metric AE "$dir/first.png" "$dir/second.png" null: 2>&1 || true)
    awk -v n="${changed%% *}" 'BEGIN { exit !(n > 100000) }' || { echo "only $changed pixels changed"; return 1; }
    echo "$lit of the screen lit, $changed pixels changed"
}
