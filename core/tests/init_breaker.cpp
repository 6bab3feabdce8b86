// Creates the initial rows of an alias's database and kills itself just before the named step,
// as a power cut or a crash would. Used by the crash-consistency test.
#include "db_engine.h"
#include "schema.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstring>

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
    const char* killAt = argv[2];
    orvo::InitDatabase(db, "qolst", [killAt](const char* step) {
        if (std::strcmp(step, killAt) == 0)
            std::raise(SIGKILL);
    });
    return 3; // the step was never reached
}
