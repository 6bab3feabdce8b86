#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts orvo on the embedded default database.
# Usage: ./run.sh [program] [args...]   program is orvo (default), orvo_admin, orvo_cdpub or orvo_cdvwr.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$top/scripts/install_deps.sh"
BUILD_TYPE=Release "$top/scripts/build.sh"
prog=orvo
case "${1:-}" in orvo|orvo_admin|orvo_cdpub|orvo_cdvwr) prog=$1; shift ;; esac
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found. Orvo is a desktop program; to run it without a screen use:"
    echo "    xvfb-run -a ./run.sh $prog"
    exit 1
fi
if [[ ! -x "$top/build/bin/$prog" ]]; then
    echo "$prog is not part of this release yet; ./run.sh starts orvo." >&2
    exit 2
fi
exec "$top/build/bin/$prog" "$@"
