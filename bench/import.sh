#!/usr/bin/env bash
# Importing 500 generated A4 300 dpi scans on SQLite and on a throwaway PostgreSQL server.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/pg_test_server.sh"
pg_test_ensure
psql -h "$ORVO_TEST_PGHOST" -p "$ORVO_TEST_PGPORT" -U postgres -d postgres -qAt \
    -c "DROP DATABASE IF EXISTS orvo_bench" -c "CREATE DATABASE orvo_bench" >/dev/null
ORVO_BENCH_PGDATABASE=orvo_bench "$1/bin/bench_import" "${ORVO_BENCH_SCANS:-500}"
