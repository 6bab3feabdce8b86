// Stores and fetches 8 MB and 64 MB documents through the transfer library on every available
// dialect and prints MB/s against a plain file copy of the same bytes, measured in the same run.
#include "blob_fixture.h"
#include "orvblobs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr int kRepeats = 3;

// Seconds of the fastest of kRepeats runs; a negative value when a run failed.
double bestSeconds(const std::function<bool()>& run) {
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run())
            return -1;
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// What any program does to copy a file: read and write in large pieces.
bool copyFile(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray piece(256 * 1024, Qt::Uninitialized);
    for (qint64 n; (n = in.read(piece.data(), piece.size())) > 0;)
        if (out.write(piece.constData(), n) != n)
            return false;
    return true;
}

bool succeeded(int rc) {
    return rc == 0 || rc == 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("%-11s %6s %11s %20s %20s\n", "dialect", "size", "copy MB/s", "store MB/s (x copy)",
                "fetch MB/s (x copy)");
    int status = 0;
    for (const QString& dialect : TestEnv::dialects()) {
        if (dialect == "postgresql" && !TestEnv::postgresqlAvailable()) {
            std::printf("%-11s skipped: no PostgreSQL server (ORVO_TEST_PGHOST, ORVO_TEST_PGPORT)\n",
                        "postgresql");
            continue;
        }
        for (const qint64 megabytes : {8, 64}) {
            TestEnv env;
            DbEngine db("orvblobs-bench");
            const QString in = env.path("in.zip"), out = env.path("out.zip"), copy = env.path("copy.zip");
            if (!openBlobDatabase(env, db, dialect) || !writePatternFile(in, megabytes << 20, 1)) {
                std::printf("%-11s cannot prepare the database or the file\n", qPrintable(dialect));
                status = 1;
                continue;
            }
            const QByteArray inPath = QFile::encodeName(in), outPath = QFile::encodeName(out);
            const double copySeconds = bestSeconds([&] { return copyFile(in, copy); });
            const double storeSeconds = bestSeconds([&] { return Orv_SendDocumentToServer(1, inPath) == 0; });
            const double fetchSeconds = bestSeconds([&] {
                QFile::remove(out);
                return succeeded(Orv_GetFileFromServer(1, outPath));
            });
            if (copySeconds <= 0 || storeSeconds <= 0 || fetchSeconds <= 0 || !sameContent(in, out)) {
                std::printf("%-11s %4lld MB failed\n", qPrintable(dialect), qlonglong(megabytes));
                status = 1;
                continue;
            }
            const double copyRate = megabytes / copySeconds;
            const double storeRate = megabytes / storeSeconds, fetchRate = megabytes / fetchSeconds;
            std::printf("%-11s %3lld MB %11.0f %12.0f (%5.3f) %12.0f (%5.3f)\n", qPrintable(dialect),
                        qlonglong(megabytes), copyRate, storeRate, storeRate / copyRate, fetchRate,
                        fetchRate / copyRate);
        }
    }
    removeDriverLogs();
    return status;
}
