# Sourced by the tests that run the real XScreenSaver.
#   answer_gl_probe DEPTH FOLDER   sets gl_probe_namespace: a command prefix to start the X
#                                  server's session with (empty where nothing is needed)
# XScreenSaver 6.07 and later launch no hack at all on a screen for which their probe
# xscreensaver-gl-visual finds no GL visual, and Mesa has none for an 8-bit PseudoColor
# screen. The hack draws without GL, so there the probe is answered, in a mount namespace of
# the session only, with the screen's default visual, the one the hack is given. Older
# XScreenSaver (6.06) has no such probe and asks nothing.
answer_gl_probe() {
    local depth=$1 folder=$2 probe=/usr/libexec/xscreensaver/xscreensaver-gl-visual
    gl_probe_namespace=()
    [ "$depth" = 8 ] && [ -x "$probe" ] || return 0
    cat >"$folder/gl-visual" <<'PROBE'
#!/bin/sh
xdpyinfo | sed -n 's/^  default visual id: *//p' | head -n 1
PROBE
    chmod 755 "$folder/gl-visual"
    gl_probe_namespace=(unshare --mount --propagation private sh -ec
        'mount --bind "$0" "$1" && shift && exec "$@"' "$folder/gl-visual" "$probe")
}
