#!/usr/bin/env bash
# The settings window under i3, a tiling window manager: it floats, as a dialog does, rather
# than being made a tile.
#   settings_floats.sh WHIRLPANE
set -euo pipefail
whirlpane=$1
if [ -z "${WHIRLPANE_UNDER_XVFB:-}" ]; then
    export WHIRLPANE_UNDER_XVFB=1
    exec "$(dirname "$0")/../../support/with_xvfb.sh" -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
pid=
wm=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
fail() {
    echo "FAIL: $*"
    cat "$work/out.txt" "$work/i3.txt"
    exit 1
}

printf 'ipc-socket %s/i3.sock\n' "$work" >"$work/i3.conf"
i3 -c "$work/i3.conf" >"$work/i3.txt" 2>&1 &
wm=$!
for _ in $(seq 1 50); do
    [ -S "$work/i3.sock" ] && break
    sleep 0.1
done
"$whirlpane" config --seconds 10 >"$work/out.txt" 2>&1 &
pid=$!
xdotool search --sync --onlyvisible --classname whirlpane >/dev/null

# The window's place in i3's tree: among the floating nodes, not the tiled ones.
i3-msg -s "$work/i3.sock" -t get_tree >"$work/tree.json"
place=$(python3 - "$work/tree.json" <<'PY'
import json, sys

def find(node, floating):
    props = node.get("window_properties") or {}
    if props.get("class") == "whirlpane":
        return "floating" if floating else "tiled"
    for child in node.get("nodes", []):
        found = find(child, floating)
        if found:
            return found
    for child in node.get("floating_nodes", []):
        found = find(child, True)
        if found:
            return found
    return None

print(find(json.load(open(sys.argv[1])), False) or "missing")
PY
)
[ "$place" = floating ] || fail "the settings window is $place under i3"
echo "settings window under i3: floating"
