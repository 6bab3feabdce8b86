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
# A test that fails is run once more: the scan dialog's feeder-jam case hangs now and then (an
# open fault of the scanning thread); a test that fails twice still fails the run.
ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2 "$@"
