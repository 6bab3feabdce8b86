// Takes and gives back the hold of one document, round after round, as one user, and prints how
// often it took the hold and how often the row named someone else right after its take. Two of
// these run at once in the race test.
#include "db_engine.h"
#include "hold_marks.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    orvo::DbEngine db;
    QString error;
    if (!db.open(QString::fromLocal8Bit(argv[1]), qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT",
                 QString(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString user = QString::fromLocal8Bit(argv[2]);
    orvo::HoldMarks marks(db, user);
    const int depotId = std::atoi(argv[3]);
    // Both takers start together: each says it is connected and waits for the word.
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    int taken = 0, lost = 0;
    for (int round = 0, rounds = std::atoi(argv[4]); round < rounds; ++round) {
        if (!marks.take(depotId, "/home/" + user))
            continue;
        ++taken;
        const auto row = marks.read(depotId);
        if (!row || row->holder != user)
            ++lost;
        marks.release(depotId);
    }
    std::printf("taken %d lost %d\n", taken, lost);
    return 0;
}
