#!/usr/bin/env bash
# Documents of 2 GB and 4 GB (ORVO_BENCH_MEGABYTES names other sizes) imported, checked out, checked
# in, exported and published through the programs on SQLite and on a throwaway PostgreSQL server;
# prints each step's peak memory above the same step on a 1 MB document. Needs about nine times the
# largest size free on the disk.
# Usage: bench/large_documents.sh <build dir>
set -euo pipefail
build=${1:?usage: $0 <build dir>}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/pg_test_server.sh"
pg_test_ensure
"$build/bin/bench_large_documents"
