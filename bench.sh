#!/usr/bin/env bash
# Builds and runs every benchmark in bench/; each prints its figures against a baseline measured in the same run.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$top/scripts/install_deps.sh"
BUILD_TYPE=Release "$top/scripts/build.sh"
status=0
for b in "$top"/bench/*.sh; do
    [[ -e "$b" ]] || continue
    echo "== $(basename "$b" .sh)"
    "$b" "$top/build" || status=1
done
exit $status
