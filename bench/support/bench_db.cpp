/*
 * Shared helpers for the database benchmarks, namely statement execution that reports failures,
 * median timing, and a runner that measures on a temporary SQLite file and, when a PostgreSQL host
 * is set, on PostgreSQL too, combining both results.
 */
#include "bench_db.h"

#include "odbc_aliases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>

namespace orvo::bench {

bool exec(QSqlQuery& q, const QString& sql) {
    if (q.exec(sql))
        return true;
    QTextStream(stderr) << "failed: " << q.lastError().text() << "\n  in " << sql << '\n';
    return false;
}

double median(const std::function<int()>& run, int rounds, int* rows) {
    QList<qint64> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        *rows = run();
        times << clock.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    // The middle element of the sorted times is used, for example index 2 of 5 rounds; with an
    // even count it is the upper middle.
    return times.at(times.size() / 2) / 1e6;
}

int runOnBothDatabases(int argc, char** argv, const QString& name, int count, const Measure& measure) {
    QTemporaryDir dir;
    // The aliases go into a data-source file of the run's own, never the user's.
    qputenv("ODBCINI", dir.filePath("odbc.ini").toUtf8());
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives a count of 0.
    if (argc > 1)
        count = QString(argv[1]).toInt();
    QTextStream out(stdout);
    const QString sqlite = "BENCH_" + name.toUpper() + "_SQLITE";
    odbc::createSqliteAlias(sqlite, dir.filePath(name + ".db"));
    bool ok = measure(out, "SQLite", sqlite, QString(), count);
    const QString host = qEnvironmentVariable("ORVO_TEST_PGHOST");
    if (!host.isEmpty()) {
        const QString pg = "BENCH_" + name.toUpper() + "_PG";
        odbc::createPostgresqlAlias(pg, host, qEnvironmentVariableIntValue("ORVO_TEST_PGPORT"),
                                    qEnvironmentVariable("ORVO_BENCH_PGDATABASE", "orvo_bench_" + name));
        // measure is called first so PostgreSQL is measured even after SQLite missed a goal.
        ok = measure(out, "PostgreSQL", pg, qEnvironmentVariable("ORVO_TEST_PGUSER"), count) && ok;
    }
    return ok ? 0 : 1;
}

} // namespace orvo::bench
