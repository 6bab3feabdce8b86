#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL server on a private socket
# directory and port, runs every test with CTest and stops the server again.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$top/scripts/install_deps.sh"
BUILD_TYPE=${BUILD_TYPE:-Release} "$top/scripts/build.sh"

source "$top/scripts/pg_test_server.sh"
pg_test_start
trap pg_test_stop EXIT

cd "$top/build"
ctest --output-on-failure -j"$(nproc)" "$@"
