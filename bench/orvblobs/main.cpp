// Stores and fetches 8 MB and 64 MB documents through the transfer library on every available
// dialect and prints MB/s against a plain file copy of the same bytes, measured in the same run.
// Then stores and fetches a 512 MB document in a child process each and prints how far the
// child's peak resident memory rose above its baseline (the peak after a first, empty call that
// loaded the driver): a transfer that holds the document whole would need at least 512 MB.
#include "blob_fixture.h"
#include "orvblobs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr int kRepeats = 3;
constexpr qint64 kLargeMegabytes = 512;
// What the memory figures are held against.
constexpr qint64 kMemoryGoalMegabytes = 64;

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

// The process's peak resident set so far, in kB (VmHWM), or -1.
qint64 peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The child: one call of the library after a warm-up call, printing the rise of the peak in kB.
int measureChild(const QString& operation, const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    // Connects and loads the driver without moving a document: row 999 does not exist.
    Orv_GetFileFromServer(999, path + ".none");
    const qint64 baseline = peakResidentKb();
    const int rc = operation == "store" ? Orv_SendDocumentToServer(1, path) : Orv_GetFileFromServer(1, path);
    if (!succeeded(rc))
        return 1;
    std::printf("%lld\n", peakResidentKb() - baseline);
    return 0;
}

// Runs the child for one operation; the rise in MB, or -1 when it failed.
double childPeakRise(const QString& operation, const QString& file) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--peak", operation, file});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 kb = child.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? kb / 1024.0 : -1;
}

// Speed of 8 and 64 MB documents against a file copy.
bool measureSpeed(const QString& dialect) {
    bool ok = true;
    for (const qint64 megabytes : {8, 64}) {
        TestEnv env;
        DbEngine db("orvblobs-bench");
        const QString in = env.path("in.zip"), out = env.path("out.zip"), copy = env.path("copy.zip");
        if (!openBlobDatabase(env, db, dialect) || !writePatternFile(in, megabytes << 20, 1)) {
            std::printf("%-11s cannot prepare the database or the file\n", qPrintable(dialect));
            ok = false;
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
            ok = false;
            continue;
        }
        const double copyRate = megabytes / copySeconds;
        const double storeRate = megabytes / storeSeconds, fetchRate = megabytes / fetchSeconds;
        std::printf("%-11s %3lld MB %11.0f %12.0f (%5.3f) %12.0f (%5.3f)\n", qPrintable(dialect),
                    qlonglong(megabytes), copyRate, storeRate, storeRate / copyRate, fetchRate,
                    fetchRate / copyRate);
    }
    return ok;
}

// Peak memory of a 512 MB store and fetch, each in a child of its own.
bool measureMemory(const QString& dialect) {
    TestEnv env;
    DbEngine db("orvblobs-bench");
    const QString in = env.path("large.zip"), out = env.path("large.out");
    if (!openBlobDatabase(env, db, dialect) || !writePatternFile(in, kLargeMegabytes << 20, 5)) {
        std::printf("%-11s cannot prepare the database or the file\n", qPrintable(dialect));
        return false;
    }
    const double store = childPeakRise("store", in);
    const double fetch = childPeakRise("fetch", out);
    const bool same = sameContent(in, out);
    std::printf("%-11s %3lld MB  store +%.1f MB, fetch +%.1f MB above baseline (goal under %lld MB)%s\n",
                qPrintable(dialect), qlonglong(kLargeMegabytes), store, fetch,
                qlonglong(kMemoryGoalMegabytes), same ? "" : ", FETCHED BYTES DIFFER");
    return store >= 0 && fetch >= 0 && same;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--peak")
        return measureChild(args[2], args[3]);

    std::printf("%-11s %6s %11s %20s %20s\n", "dialect", "size", "copy MB/s", "store MB/s (x copy)",
                "fetch MB/s (x copy)");
    QStringList usable;
    for (const QString& dialect : TestEnv::dialects()) {
        if (dialect == "postgresql" && !TestEnv::postgresqlAvailable())
            std::printf("%-11s skipped: no PostgreSQL server (ORVO_TEST_PGHOST, ORVO_TEST_PGPORT)\n",
                        "postgresql");
        else
            usable << dialect;
    }
    int status = 0;
    for (const QString& dialect : usable)
        status |= measureSpeed(dialect) ? 0 : 1;
    std::printf("\npeak resident memory of one call, in a child process:\n");
    for (const QString& dialect : usable)
        status |= measureMemory(dialect) ? 0 : 1;
    removeDriverLogs();
    return status;
}
