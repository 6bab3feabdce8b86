#!/usr/bin/env bash
# Searching the text of 100,000 and of 1,000,000 generated documents over 200 groups as a user of 3
# groups, on SQLite and on a throwaway PostgreSQL server (ORVO_BENCH_DOCUMENTS names other counts).
# The documents come in batches of a folder and a group each; ORVO_BENCH_LAYOUT=dealt deals them
# round the groups one by one instead, the worst case for the server's cache.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/pg_test_server.sh"
# A server for a repository of this size keeps its indexes and the texts searched in its own cache,
# as PostgreSQL's guidance sizes it for a dedicated server; its default of 128 MB holds less than a
# tenth of the 1.8 GB that 1,000,000 documents take. A server named by ORVO_TEST_PGHOST keeps its own.
pg_test_ensure -c shared_buffers=2GB
status=0
for documents in ${ORVO_BENCH_DOCUMENTS:-100000 1000000}; do
    psql -h "$ORVO_TEST_PGHOST" -p "$ORVO_TEST_PGPORT" -U postgres -d postgres -qAt \
        -c "DROP DATABASE IF EXISTS orvo_bench_content" -c "CREATE DATABASE orvo_bench_content" >/dev/null
    ORVO_BENCH_PGDATABASE=orvo_bench_content "$1/bin/bench_content" "$documents" || status=1
done
exit $status
