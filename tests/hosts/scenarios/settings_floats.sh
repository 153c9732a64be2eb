#!/usr/bin/env bash
# The settings window under i3, a tiling window manager: it floats, as a dialog does, rather
# than being made a tile.
#   settings_floats.sh WHIRLPANE
set -euo pipefail
# shellcheck source=../../support/lib.sh
source "$(dirname "$0")/../../support/lib.sh"
whirlpane=$1
under_xvfb "-screen 0 1280x1024x24" "$@"

make_home
stop_at_exit pid wm
fail_report() { cat "$work/out.txt" "$work/i3.txt"; }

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
