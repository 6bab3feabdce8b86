#pragma once

#include <QSqlQuery>
#include <QString>
#include <QTextStream>
#include <functional>

namespace orvo::bench {

// Runs one statement; a failure is told on stderr with the statement.
bool exec(QSqlQuery& q, const QString& sql);

// Milliseconds of one run, the median of several, and the rows the last run found.
double median(const std::function<int()>& run, int rounds, int* rows);

// Measures on a fresh SQLite file and, when ORVO_TEST_PGHOST names the tests' server, on the
// PostgreSQL database ORVO_BENCH_PGDATABASE (else `pgDatabase`). `measure` gets the output, the
// database's label, the alias and the user; the result is false when any measurement missed its
// goal. The first argument of the program, when given, replaces `count`.
using Measure = std::function<bool(QTextStream& out, const QString& label, const QString& alias,
                                   const QString& user, int count)>;
int runOnBothDatabases(int argc, char** argv, const QString& name, int count, const Measure& measure);

} // namespace orvo::bench
