# Sourced by test.sh: a private PostgreSQL 15 server for the tests, listening only on a Unix
# socket in a temporary directory. Exports ORVO_TEST_PGHOST/PGPORT/PGUSER for the tests. Arguments
# are further server settings ("-c name=value").
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

pg_test_start() {
    PG_TEST_DIR=$(mktemp -d /tmp/orvo-pg.XXXXXX)
    chmod 755 "$PG_TEST_DIR"
    local port=$((20000 + RANDOM % 20000))
    local run=()
    if [[ $(id -u) -eq 0 ]]; then
        chown postgres: "$PG_TEST_DIR"
        run=(runuser -u postgres --)
    fi
    "${run[@]}" "$pg_bin/initdb" -D "$PG_TEST_DIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
    "${run[@]}" "$pg_bin/pg_ctl" -D "$PG_TEST_DIR/data" -l "$PG_TEST_DIR/log" -w \
        -o "-k $PG_TEST_DIR -p $port -c listen_addresses='' -c fsync=off -c max_connections=200 $*" start >/dev/null
    "$pg_bin/psql" -h "$PG_TEST_DIR" -p "$port" -U postgres -d postgres -qAt \
        -c "CREATE ROLE orvo LOGIN SUPERUSER PASSWORD 'KQZT'" >/dev/null
    export ORVO_TEST_PGHOST=$PG_TEST_DIR ORVO_TEST_PGPORT=$port ORVO_TEST_PGUSER=orvo
    echo "PostgreSQL test server on $PG_TEST_DIR port $port"
}

pg_test_stop() {
    [[ -n "${PG_TEST_DIR:-}" && -d "$PG_TEST_DIR/data" ]] || return 0
    local run=()
    [[ $(id -u) -eq 0 ]] && run=(runuser -u postgres --)
    "${run[@]}" "$pg_bin/pg_ctl" -D "$PG_TEST_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PG_TEST_DIR"
}

# For a benchmark: a throwaway server unless ORVO_TEST_PGHOST names one, stopped when the calling
# script exits. Arguments are further settings of the throwaway server.
pg_test_ensure() {
    [[ -n "${ORVO_TEST_PGHOST:-}" ]] && return 0
    pg_test_start "$@" >/dev/null
    trap pg_test_stop EXIT
}
