// The time a refused logon takes must not tell whether the user name exists: an unknown name is
// timed against a known name with a wrong password (the baseline) in the same run, on the
// embedded database. The ratio should stay near 1; the run fails below 0.5.
#include "db_engine.h"
#include "logon.h"
#include "orvo_config.h"
#include "schema.h"
#include "startup.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace orvo;

namespace {
// Milliseconds per attempt, the median of several rounds.
double timeAttempts(DbEngine& db, const QString& name, int rounds) {
    QList<qint64> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        checkLogon(db, name, "wrong password");
        times << clock.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2) / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    qputenv("ORVO_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("ODBCINI", dir.filePath("odbc.ini").toUtf8());
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const Workspace ws = Workspace::at(dir.filePath("root"));
    ensureDefaultAlias(config::kDefaultAlias, ws.root);
    DbEngine db;
    if (!db.open(config::kDefaultAlias, "", "", "", nullptr) || !db.ensureSchema(nullptr) ||
        !InitDatabase(db, "qolst"))
        return 1;
    const int rounds = 15;
    const double known = timeAttempts(db, "admin", rounds);
    const double unknown = timeAttempts(db, "nobody", rounds);
    const double ratio = unknown / known;
    out << QStringLiteral("refused logon, known name (baseline): %1 ms\n").arg(known, 0, 'f', 1)
        << QStringLiteral("refused logon, unknown name:          %1 ms\n").arg(unknown, 0, 'f', 1)
        << QStringLiteral("ratio unknown / known:                %1\n").arg(ratio, 0, 'f', 2);
    return ratio < 0.5 ? 1 : 0;
}
