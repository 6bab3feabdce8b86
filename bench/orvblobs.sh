#!/usr/bin/env bash
# Stores and fetches 8 MB and 64 MB documents through liborvblobs_ora on SQLite and PostgreSQL and
# prints MB/s against a plain file copy of the same bytes, measured in the same run; then the peak
# memory of storing and fetching a 512 MB document, each in a child process, above its baseline.
# Starts a throwaway PostgreSQL server unless ORVO_TEST_PGHOST names one.
# Usage: bench/orvblobs.sh <build dir>
set -euo pipefail
build=${1:?usage: $0 <build dir>}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/pg_test_server.sh"
pg_test_ensure
"$build/bin/orvblobs_bench"
