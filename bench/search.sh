#!/usr/bin/env bash
# Searching 1,000,000 generated pages over 200 groups as a user of 3 groups, on SQLite and on a
# throwaway PostgreSQL server.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/pg_test_server.sh"
pg_test_ensure
psql -h "$ORVO_TEST_PGHOST" -p "$ORVO_TEST_PGPORT" -U postgres -d postgres -qAt \
    -c "DROP DATABASE IF EXISTS orvo_bench_search" -c "CREATE DATABASE orvo_bench_search" >/dev/null
ORVO_BENCH_PGDATABASE=orvo_bench_search "$1/bin/bench_search" "${ORVO_BENCH_PAGES:-1000000}"
