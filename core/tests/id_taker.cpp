// Takes identifiers from an alias's LastImage counter, two at a time, and prints the first of
// each range and finally the number of retried rounds. Used by the concurrency test.
#include "db_engine.h"
#include "schema.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    orvo::DbEngine db;
    QString error;
    if (!db.open(QString::fromLocal8Bit(argv[1]), qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT",
                 QString(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    int total = 0;
    for (int i = 0, n = std::atoi(argv[2]); i < n; ++i) {
        int retries = 0;
        orvo::SafeIdOptions options;
        options.retries = &retries;
        options.retryDelayMs = 1;
        std::printf("%d\n", orvo::GetSafeID(db, "LastImage", 2, options));
        total += retries;
    }
    std::printf("retries %d\n", total);
    return 0;
}
