// Stores and fetches 8 and 64 MB documents through the transfer library on every available dialect
// and prints MB/s against the database's own bulk path for the same bytes, measured in the same
// run: SQLite's shell with readfile() and writefile(); PostgreSQL's psql with the faster of a
// binary COPY and a large object's import and export. Then stores and fetches documents of 512 MB,
// 2 GB and 4 GB in a child process each, compares the fetched bytes with the stored ones, and
// prints how far the child's peak resident memory rose above its baseline (the peak after a first,
// empty call that loaded the client library): a transfer that held the document whole would need
// at least its size.
#include "blob_fixture.h"
#include "orvblobs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr int kRepeats = 3;
constexpr qint64 kLargeMegabytes[] = {512, 2048, 4096};
// What the figures are held against.
constexpr qint64 kMemoryGoalMegabytes = 64;
constexpr double kSpeedGoal = 0.7;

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

// Runs a command of the database's own tools; true when it ended well. Its output goes to *out.
bool runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
}

// The database's own bulk path, storing the file into a scratch table and fetching it back.
struct BulkPath {
    QString name;
    std::function<bool()> store;
    std::function<bool()> fetch;
    qint64 fetchedAt = 0; // where the bytes start in the fetched file
};

// True when file b holds exactly file a's bytes from `offset` on, with at most a few bytes after.
bool holdsAt(const QString& a, const QString& b, qint64 offset) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fb.size() < offset + fa.size() ||
        fb.size() > offset + fa.size() + 8 || !fb.seek(offset))
        return false;
    for (QByteArray piece; !(piece = fa.read(1 << 20)).isEmpty();)
        if (fb.read(piece.size()) != piece)
            return false;
    return true;
}

// psql running the commands in order, in one session.
QStringList psqlArgs(const DbEngine& db, const QStringList& commands) {
    const OdbcAlias& a = db.alias();
    QStringList args{"-X", "-v", "ON_ERROR_STOP=1", "-d", a.database, "-U", testDbUser()};
    for (const QString& c : commands)
        args << "-c" << c;
    if (!a.server.isEmpty())
        args << "-h" << a.server;
    if (a.port > 0)
        args << "-p" << QString::number(a.port);
    return args;
}

// A binary COPY file of one row holding the file's bytes as its one bytea column.
bool writeCopyFile(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray head("PGCOPY\n\xff\r\n\0", 11);
    head += QByteArray(8, '\0'); // no flags, no header extension
    const quint32 size = quint32(in.size());
    head += char(0) + QByteArray(1, char(1)); // one column
    head += QByteArray(1, char(size >> 24)) + char(size >> 16 & 0xff) + char(size >> 8 & 0xff) + char(size & 0xff);
    if (out.write(head) != head.size())
        return false;
    for (QByteArray piece; !(piece = in.read(1 << 20)).isEmpty();)
        if (out.write(piece) != piece.size())
            return false;
    return out.write(QByteArray("\xff\xff", 2)) == 2;
}

std::vector<BulkPath> bulkPaths(const QString& dialect, const DbEngine& db, const QString& in, const QString& out,
                                const QString& scratch) {
    QSqlQuery q = db.query();
    if (dialect == "sqlite") {
        if (!q.exec("CREATE TABLE bench_bulk (id INTEGER PRIMARY KEY, data BLOB)"))
            return {};
        const QString file = db.alias().database;
        return {{"sqlite3 readfile/writefile",
                 [=] {
                     return runTool("sqlite3", {file, QStringLiteral("DELETE FROM bench_bulk; INSERT INTO bench_bulk "
                                                                     "VALUES (1, readfile('%1'))")
                                                          .arg(in)});
                 },
                 [=] {
                     QFile::remove(out);
                     return runTool("sqlite3", {file, QStringLiteral("SELECT writefile('%1', data) FROM bench_bulk "
                                                                     "WHERE id = 1")
                                                          .arg(out)});
                 }}};
    }
    if (!q.exec("CREATE TABLE bench_bulk (data BYTEA)") ||
        !q.exec("ALTER TABLE bench_bulk ALTER COLUMN data SET STORAGE EXTERNAL") || !writeCopyFile(in, scratch))
        return {};
    const auto largeObject = std::make_shared<QByteArray>();
    return {{"psql COPY (binary)",
             [=, &db] {
                 return runTool("psql", psqlArgs(db, {"TRUNCATE bench_bulk",
                                                      QStringLiteral("\\copy bench_bulk (data) FROM '%1' "
                                                                     "WITH (FORMAT binary)")
                                                          .arg(scratch)}));
             },
             [=, &db] {
                 return runTool("psql", psqlArgs(db, {QStringLiteral("\\copy (SELECT data FROM bench_bulk) "
                                                                     "TO '%1' WITH (FORMAT binary)")
                                                          .arg(out)}));
             },
             25}, // the file's header, the row's field count and the value's length
            {"psql large object",
             [=, &db] {
                 // psql says "lo_import <oid>".
                 QByteArray said;
                 const bool ok = runTool("psql", psqlArgs(db, {"SELECT lo_unlink(oid) FROM pg_largeobject_metadata",
                                                               QStringLiteral("\\lo_import '%1'").arg(in)}),
                                         &said);
                 *largeObject = said.trimmed().split('\n').last().split(' ').last();
                 return ok;
             },
             [=, &db] {
                 return runTool("psql", psqlArgs(db, {QStringLiteral("\\lo_export %1 '%2'")
                                                          .arg(QString::fromLatin1(*largeObject), out)}));
             }}};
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

// Speed of 8 and 64 MB documents against the database's own bulk path.
bool measureSpeed(const QString& dialect) {
    bool ok = true;
    for (const qint64 megabytes : {8, 64}) {
        TestEnv env;
        DbEngine db("orvblobs-bench");
        const QString in = env.path("in.zip"), out = env.path("out.zip"), bulkOut = env.path("bulk.out");
        const std::vector<BulkPath> bulk =
            openBlobDatabase(env, db, dialect) && writePatternFile(in, megabytes << 20, 1)
                ? bulkPaths(dialect, db, in, bulkOut, env.path("copy.bin"))
                : std::vector<BulkPath>{};
        if (bulk.empty()) {
            std::printf("%-11s cannot prepare the database, the file or the bulk path\n", qPrintable(dialect));
            ok = false;
            continue;
        }
        // The faster of the database's own paths, each way.
        double bulkStore = 1e300, bulkFetch = 1e300;
        QString storeBy, fetchBy;
        for (const BulkPath& path : bulk) {
            const double store = bestSeconds(path.store), fetch = bestSeconds(path.fetch);
            if (store <= 0 || fetch <= 0 || !holdsAt(in, bulkOut, path.fetchedAt)) {
                std::printf("%-11s %4lld MB: %s failed\n", qPrintable(dialect), qlonglong(megabytes),
                            qPrintable(path.name));
                ok = false;
                continue;
            }
            if (store < bulkStore)
                bulkStore = store, storeBy = path.name;
            if (fetch < bulkFetch)
                bulkFetch = fetch, fetchBy = path.name;
        }
        const QByteArray inPath = QFile::encodeName(in), outPath = QFile::encodeName(out);
        const double storeSeconds = bestSeconds([&] { return Orv_SendDocumentToServer(1, inPath) == 0; });
        const double fetchSeconds = bestSeconds([&] {
            QFile::remove(out);
            return succeeded(Orv_GetFileFromServer(1, outPath));
        });
        if (storeSeconds <= 0 || fetchSeconds <= 0 || !sameContent(in, out) || storeBy.isEmpty()) {
            std::printf("%-11s %4lld MB failed\n", qPrintable(dialect), qlonglong(megabytes));
            ok = false;
            continue;
        }
        const double mb = double(megabytes);
        std::printf("%-11s %3lld MB  store %6.0f MB/s, bulk %6.0f (%s): %5.2f   fetch %6.0f MB/s, bulk %6.0f (%s): "
                    "%5.2f   (goal %.1f)\n",
                    qPrintable(dialect), qlonglong(megabytes), mb / storeSeconds, mb / bulkStore, qPrintable(storeBy),
                    bulkStore / storeSeconds, mb / fetchSeconds, mb / bulkFetch, qPrintable(fetchBy),
                    bulkFetch / fetchSeconds, kSpeedGoal);
    }
    return ok;
}

// Peak memory of storing and fetching one large document, each in a child of its own, and the
// fetched bytes compared with the stored ones.
bool measureMemory(const QString& dialect, qint64 megabytes) {
    TestEnv env;
    DbEngine db("orvblobs-bench");
    const QString in = env.path("large.zip"), out = env.path("large.out");
    if (!openBlobDatabase(env, db, dialect) || !writePatternFile(in, megabytes << 20, 5)) {
        std::printf("%-11s cannot prepare the database or the file\n", qPrintable(dialect));
        return false;
    }
    const double store = childPeakRise("store", in);
    const double fetch = childPeakRise("fetch", out);
    const bool same = sameContent(in, out);
    QFile::remove(out);
    std::printf("%-11s %5lld MB  store +%.1f MB, fetch +%.1f MB above baseline (goal under %lld MB)%s\n",
                qPrintable(dialect), qlonglong(megabytes), store, fetch, qlonglong(kMemoryGoalMegabytes),
                same ? ", fetched byte for byte" : ", FETCHED BYTES DIFFER");
    return store >= 0 && fetch >= 0 && same;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--peak")
        return measureChild(args[2], args[3]);

    std::printf("transfer speed against the database's own bulk path (bulk time / library time):\n");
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
        for (const qint64 megabytes : kLargeMegabytes)
            status |= measureMemory(dialect, megabytes) ? 0 : 1;
    return status;
}
