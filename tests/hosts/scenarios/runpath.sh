#!/usr/bin/env bash
# Every ELF file under the folders given looks for libraries only in absolute folders: an
# empty RUNPATH or RPATH entry is the current folder and a relative one is a folder below
# it, so either loads a library planted wherever the program happens to be started.
#   runpath.sh FOLDER...
set -euo pipefail
checked=0
bad=0
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = "177ELF" ] || continue
    checked=$((checked + 1))
    # "Library runpath: [a:b]" or "Library rpath: [a:b]", for each such entry.
    while IFS= read -r paths; do
        IFS=: read -r -a entries <<<"$paths"
        # A trailing ':' leaves no last field for read: count the separators instead.
        [ "${paths: -1}" = ":" ] && entries+=("")
        [ -n "$paths" ] || entries=("")
        for entry in "${entries[@]}"; do
            case $entry in
            /*) ;;
            *) echo "FAIL: $file looks for libraries in \"$entry\" (all: [$paths])"; bad=1 ;;
            esac
        done
    done < <(readelf -d "$file" 2>/dev/null | sed -n 's/.*Library r\(un\)\?path: \[\(.*\)\]$/\2/p')
done < <(find "$@" -type f -print0)
[ "$checked" -gt 0 ] || { echo "FAIL: no ELF file under $*"; exit 1; }
[ "$bad" -eq 0 ] || exit 1
echo "runpath: ok ($checked ELF files under $*)"
