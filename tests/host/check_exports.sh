#!/usr/bin/env bash
# The add-on's dynamic symbol table shows exactly the entry points, nothing else of the module.
set -euo pipefail
addon=$1
expected="instantiate_screen_saver
module_cleanup
module_initialize
module_start_config
module_start_saving
module_stop_config
module_stop_saving"
actual=$(nm -D --defined-only "$addon" | awk '$2 ~ /^[TDBRVW]$/ { print $3 }' | sort)
if [ "$actual" != "$expected" ]; then
    echo "exported symbols differ:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
# The entry points are plain C names.
if nm -D "$addon" | grep -q ' T _Z'; then
    echo "a C++ symbol is exported"
    exit 1
fi
echo "exports: ok"
