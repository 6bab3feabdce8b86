// Large documents through the programs, on every available dialect: a video of 2 GB and of 4 GB
// (ORVO_BENCH_MEGABYTES names other sizes) imported with orvo_import, checked out and checked in
// again as the explorer does, handed out with orvo_export and published with orvo_cdpub. Each step
// runs in a process of its own; its peak resident memory is held against the same step on a
// document of 1 MB, run just before on the same database: a step that held the document whole
// would need at least its size above that baseline. The exported and the published copies are
// compared with the imported file byte for byte.
#include "audit.h"
#include "blob_fixture.h"
#include "check_in.h"
#include "check_out.h"
#include "db_engine.h"
#include "depot.h"
#include "hold_marks.h"
#include "logon.h"
#include "orvo_config.h"
#include "schema.h"
#include "world.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QStorageInfo>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr qint64 kMemoryGoalMegabytes = 64;
constexpr qint64 kBaselineMegabytes = 1;
const QString kFolder = QStringLiteral("Large");
const QString kAdminPassword = QStringLiteral("qolst");

// What one run of a step left: its exit status, its peak resident memory and its time.
struct StepRun {
    int exitCode = -1;
    double peakMb = 0;
    double seconds = 0;
};

// Runs the program with the arguments, its output to /dev/null, its errors to ours, and waits for
// it; the peak comes from the kernel's account of the process (ru_maxrss).
StepRun runMeasured(const QString& program, const QStringList& args) {
    QList<QByteArray> owned{QFile::encodeName(program)};
    for (const QString& a : args)
        owned << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    StepRun run;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMb = usage.ru_maxrss / 1024.0;
    return run;
}

// The child's side of the check-out and the check-in, which have no program of their own: the
// explorer's calls on a connection of the configuration file's data source.
int reviseInChild(const QString& operation, int depotId, const QString& root, const QString& folder) {
    const IniFile ini = configIni();
    DbEngine db("bench-large");
    QString error;
    if (!db.open(ini.readString("DBASE", "ODBC"), ini.readString("DBASE", "UserID"), "KQZT", QString(),
                 &error)) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(error));
        return 2;
    }
    AuditTrail audit;
    audit.open(&db);
    audit.setUser(1, "admin");
    const LoggedOnUser admin{"admin", 1, ":0001:", true};
    const Workspace ws = Workspace::at(root);
    HoldMarks marks(db, admin.name);
    if (operation == "check-out") {
        Depot depot(db, audit, admin, ws);
        QSqlQuery q = db.query();
        if (!execBound(q, "SELECT PAGEID, OrvName FROM pages WHERE LinkPageID = ?", {depotId}) || !q.next())
            return 1;
        ProcessQueue queue;
        queue.files << HandOutFile::plain(depot.GetDocumentFromServer(depotId, ws.temp, &error));
        queue.pages << PageRef{q.value(0).toInt(), depotId, q.value(1).toString(), QString(), ":0001:"};
        const QVector<CheckoutReportRow> refused = CheckOut(queue, folder, false, db, marks, audit);
        for (const CheckoutReportRow& r : refused)
            std::fprintf(stderr, "%s: %s\n", qPrintable(r.file), qPrintable(r.error));
        return refused.isEmpty() && error.isEmpty() ? 0 : 1;
    }
    const CheckInResult result = UpdateDocumentRevision(db, marks, ws.temp, depotId, "bench", &error);
    if (result != CheckInResult::Stored)
        std::fprintf(stderr, "check-in: %s\n", qPrintable(error));
    return result == CheckInResult::Stored ? 0 : 1;
}

// The first file below the directory whose name matches; empty when there is none.
QString fileNamed(const QString& directory, const QString& pattern) {
    QDirIterator it(directory, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The steps on one document, in the order they run, and whether its copies came out whole.
struct DocumentRuns {
    StepRun import, checkOut, checkIn, exportCopy, publish;
    bool sameBytes = false;
};

class LargeDocumentBench {
public:
    LargeDocumentBench(TestEnv& env, DbEngine& db) : m_env(env), m_db(db) {}

    bool prepare() {
        IniFile ini = configIni();
        ini.writeString("DBase", "Root32", m_env.path("root"));
        return InitDatabase(m_db, kAdminPassword) && World(m_db).addFolder(1, 0, kFolder, ":0001:") &&
               QDir().mkpath(m_env.path("held"));
    }

    // Runs every step on a document of that size; false with *failed naming the step that failed.
    bool runOn(qint64 megabytes, DocumentRuns* runs, QString* failed) {
        const QString name = QStringLiteral("film%1.mkv").arg(megabytes);
        const QString in = m_env.path(name);
        if (!writePatternFile(in, megabytes << 20, quint32(megabytes)))
            return fail(failed, "writing the file");
        const QString self = QCoreApplication::applicationFilePath();
        const QStringList logOn{"--user", "admin"};
        runs->import = runMeasured(ORVO_IMPORT_PROGRAM, logOn + QStringList{"--folder", kFolder, in});
        if (runs->import.exitCode != 0)
            return fail(failed, "import");
        QSqlQuery q = m_db.query();
        if (!execBound(q, "SELECT PAGEID, LinkPageID FROM pages WHERE OrvName = ?", {name}) || !q.next())
            return fail(failed, "finding the imported page");
        const QString pageId = q.value(0).toString(), depotId = q.value(1).toString();
        const QStringList revise{depotId, m_env.path("root"), m_env.path("held")};
        runs->checkOut = runMeasured(self, QStringList{"--revise", "check-out"} + revise);
        if (runs->checkOut.exitCode != 0)
            return fail(failed, "check-out");
        runs->checkIn = runMeasured(self, QStringList{"--revise", "check-in"} + revise);
        if (runs->checkIn.exitCode != 0)
            return fail(failed, "check-in");
        const QString exported = m_env.path("exported" + QString::number(megabytes));
        runs->exportCopy =
            runMeasured(ORVO_EXPORT_PROGRAM, logOn + QStringList{"--page", pageId, "--to", exported});
        if (runs->exportCopy.exitCode != 0)
            return fail(failed, "export");
        const QString published = m_env.path("published" + QString::number(megabytes));
        runs->publish =
            runMeasured(ORVO_CDPUB_PROGRAM, logOn + QStringList{"--folder", kFolder, "--to", published});
        if (runs->publish.exitCode != 0)
            return fail(failed, "publication");
        // The publication numbers its file names: "film2048~4.mkv".
        runs->sameBytes = sameContent(in, fileNamed(exported, name)) &&
                          sameContent(in, fileNamed(published, name.chopped(4) + "~*.mkv"));
        // The large copies go at once: the next size needs the disk.
        QDir(exported).removeRecursively();
        QDir(published).removeRecursively();
        QFile::remove(in);
        return true;
    }

private:
    static bool fail(QString* failed, const QString& step) {
        *failed = step;
        return false;
    }
    TestEnv& m_env;
    DbEngine& m_db;
};

// One size on one dialect, on a database of its own, against the 1 MB baseline; false when a step
// failed or the copies differ.
bool measure(const QString& dialect, qint64 megabytes) {
    TestEnv env;
    DbEngine db("bench-large");
    qputenv("ORVO_PASSWORD", kAdminPassword.toUtf8());
    // Until a size is done the disk holds its file, the stored document and its version, the
    // fetched, held, exported and published copies and the archives between them.
    const qint64 needed = 9 * (megabytes << 20), available = QStorageInfo(env.dir()).bytesAvailable();
    if (available < needed) {
        std::printf("%-11s %5lld MB: not run, it needs %lld GB free in %s and there are %lld GB\n",
                    qPrintable(dialect), qlonglong(megabytes), qlonglong(needed >> 30), qPrintable(env.dir()),
                    qlonglong(available >> 30));
        return false;
    }
    LargeDocumentBench bench(env, db);
    DocumentRuns base, large;
    QString failed;
    if (!openBlobDatabase(env, db, dialect) || !bench.prepare()) {
        std::printf("%-11s cannot prepare the database\n", qPrintable(dialect));
        return false;
    }
    if (!bench.runOn(kBaselineMegabytes, &base, &failed) || !bench.runOn(megabytes, &large, &failed)) {
        std::printf("%-11s %5lld MB: the %s failed\n", qPrintable(dialect), qlonglong(megabytes),
                    qPrintable(failed));
        return false;
    }
    // A large run's peak a little under its baseline's is the same peak: no rise.
    const auto rise = [](const StepRun& big, const StepRun& small) {
        return std::max(0.0, big.peakMb - small.peakMb);
    };
    const double worst = std::max({rise(large.import, base.import), rise(large.checkOut, base.checkOut),
                                   rise(large.checkIn, base.checkIn), rise(large.exportCopy, base.exportCopy),
                                   rise(large.publish, base.publish)});
    std::printf(
        "%-11s %5lld MB  import %+6.1f (%5.1f s)  check-out %+6.1f (%5.1f s)  check-in %+6.1f (%5.1f s)  "
        "export %+6.1f (%5.1f s)  publish %+6.1f (%5.1f s)  %s; %s\n",
        qPrintable(dialect), qlonglong(megabytes), rise(large.import, base.import), large.import.seconds,
        rise(large.checkOut, base.checkOut), large.checkOut.seconds, rise(large.checkIn, base.checkIn),
        large.checkIn.seconds, rise(large.exportCopy, base.exportCopy), large.exportCopy.seconds,
        rise(large.publish, base.publish), large.publish.seconds,
        large.sameBytes ? "copies byte for byte" : "COPIES DIFFER",
        worst < kMemoryGoalMegabytes ? "goal met" : "goal MISSED");
    std::fflush(stdout);
    return large.sameBytes && worst < kMemoryGoalMegabytes;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == "--revise")
        return reviseInChild(args[2], args[3].toInt(), args[4], args[5]);

    QList<qint64> sizes;
    for (const QString& s :
         qEnvironmentVariable("ORVO_BENCH_MEGABYTES", "2048 4096").split(' ', Qt::SkipEmptyParts))
        sizes << s.toLongLong();
    std::printf("peak resident memory of each step above the same step on a %lld MB document, in MB "
                "(goal under %lld), and the step's time:\n",
                qlonglong(kBaselineMegabytes), qlonglong(kMemoryGoalMegabytes));
    int status = 0;
    for (const QString& dialect : TestEnv::dialects()) {
        if (dialect == "postgresql" && !TestEnv::postgresqlAvailable()) {
            std::printf("%-11s skipped: no PostgreSQL server (ORVO_TEST_PGHOST, ORVO_TEST_PGPORT)\n",
                        "postgresql");
            continue;
        }
        for (const qint64 megabytes : sizes)
            status |= measure(dialect, megabytes) ? 0 : 1;
    }
    return status;
}
