# Sourced after lib.sh: starts an X server of its own with two or more monitors side by side, on Xorg's dummy
# driver, and exports DISPLAY. Xvfb has one monitor to a screen; with RandR on the dummy
# driver each output is a monitor of its own, as SDL sees them.
#   start_two_monitors [--depth DEPTH] WORK FIRST SECOND SECOND_AT [MODE AT]...
#   e.g. 1280x1024 1024x576 1280x224
# The first is at 0,0, the second at SECOND_AT, each further one (DUMMY2 on) at its AT.
# DEPTH is the screen's (8: PseudoColor; 16, 24 or 30: TrueColor), 24 unless given.
# Without the rights Xorg needs (it opens the console even with no device to drive) the test
# is skipped with status 77. The server ends at exit.

start_two_monitors() {
    local depth=24
    if [ "$1" = --depth ]; then
        depth=$2
        shift 2
    fi
    case $depth in
    8 | 16 | 24 | 30) ;;
    *) echo "FAIL: no such depth: $depth"; exit 1 ;;
    esac
    local work=$1 first=$2 second=$3 at=$4 output=2
    shift 4
    local xorg=/usr/lib/xorg/Xorg
    if [ ! -x "$xorg" ] || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
        echo "SKIP: Xorg's dummy driver is not installed (xserver-xorg-video-dummy)"
        exit 77
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: Xorg needs root here"
        exit 77
    fi
    # A folder of its own for the configuration snippets, so that none of the machine's
    # applies; Xorg takes no empty one.
    mkdir -p "$work/xorg.d"
    echo '# nothing' >"$work/xorg.d/00-nothing.conf"
    # No input devices of the machine's own (the tests' input is XTEST's), and no video
    # memory beyond what two monitors take.
    cat >"$work/xorg.conf" <<CONF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth $depth
    SubSection "Display"
        Depth $depth
        Virtual 4096 2048
    EndSubSection
EndSection
CONF
    # -sharevts: the console's own terminal stays where it is; no terminal is switched to.
    "$xorg" -displayfd 3 -config "$work/xorg.conf" -configdir "$work/xorg.d" -noreset \
        -nolisten tcp -sharevts -novtswitch -logfile "$work/xorg.log" \
        3>"$work/display" >"$work/xorg.out" 2>&1 &
    xorg_pid=$!
    on_exit stop_two_monitors
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xorg_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$work/display" ]; then
        echo "FAIL: Xorg did not start"
        tail -20 "$work/xorg.log" "$work/xorg.out"
        exit 1
    fi
    export DISPLAY=:$(head -n 1 "$work/display")
    xrandr --output DUMMY0 --mode "$first" --pos 0x0 \
        && xrandr --addmode DUMMY1 "$second" \
        && xrandr --output DUMMY1 --mode "$second" --pos "$at" \
        || { echo "FAIL: xrandr could not lay out the monitors"; xrandr; exit 1; }
    while [ $# -ge 2 ]; do
        xrandr --addmode "DUMMY$output" "$1" && xrandr --output "DUMMY$output" --mode "$1" --pos "$2" \
            || { echo "FAIL: xrandr could not add DUMMY$output"; xrandr; exit 1; }
        output=$((output + 1))
        shift 2
    done
    # The dummy driver counts a monitor as connected once it has been probed: a full query
    # probes, where clients such as SDL only read the current state.
    xrandr >/dev/null
}

stop_two_monitors() {
    if [ -n "${xorg_pid:-}" ]; then
        kill "$xorg_pid" 2>/dev/null || true
        wait "$xorg_pid" 2>/dev/null || true
    fi
}
