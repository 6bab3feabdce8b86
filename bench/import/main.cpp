// Imports generated A4 300 dpi scans (JPEG and Group 4 TIFF) as documents with thumbnails through
// the import pipeline, on SQLite and, when a test server is given, on PostgreSQL, and prints
// documents per second against only zipping and copying the same files in the same run.
#include "audit.h"
#include "db_engine.h"
#include "depot.h"
#include "document_type.h"
#include "import_pipeline.h"
#include "logon.h"
#include "odbc_aliases.h"
#include "orvblobs.h"
#include "orvo_config.h"
#include "schema.h"
#include "workspace.h"
#include "zip_archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace orvo;

namespace {

// Two scans made with ImageMagick, copied under new names up to `count` files.
QStringList makeScans(const QString& dir, int count) {
    // Both source scans are written straight into dir and the copies into dir/in, which main
    // creates before calling this.
    const QString jpeg = dir + "/scan.jpg", tiff = dir + "/scan.tif";
    QProcess::execute("convert", {"-size", "2480x3508", "-density", "300", "gradient:white-gray80", "-fill",
                                  "black", "-pointsize", "48", "-annotate", "+200+400",
                                  "Invoice 2026-12 page scan", "-quality", "85", jpeg});
    // The TIFF is made from the JPEG, so the JPEG command has to run first; -monochrome reduces it
    // to the 1-bit page that Group 4 compression takes.
    QProcess::execute("convert", {jpeg, "-monochrome", "-compress", "Group4", tiff});
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Odd indices take the TIFF and even ones the JPEG, so a count of 3 gives scan0000.jpg,
        // scan0001.tif and scan0002.jpg.
        const QString src = i % 2 ? tiff : jpeg;
        const QString name =
            QStringLiteral("%1/in/scan%2.%3").arg(dir).arg(i, 4, 10, QChar('0')).arg(QFileInfo(src).suffix());
        QFile::copy(src, name);
        files << name;
    }
    return files;
}

// Zips each file into out and copies the archive once beside itself, timed over the whole list;
// this is the rate every import is measured against.
double baseline(const QStringList& files, const QString& out) {
    QElapsedTimer t;
    t.start();
    for (const QString& f : files) {
        // completeBaseName drops only the last suffix, so scan0001.tif becomes scan0001.ZIP; the
        // zero-padded counter keeps each archive name distinct.
        const QString archive = out + '/' + QFileInfo(f).completeBaseName() + ".ZIP";
        zip::packFile(f, archive);
        QFile::copy(archive, archive + ".copy");
    }
    return t.nsecsElapsed() / 1e9;
}

// pipeline stays -1 when the database cannot be set up or not every file was stored, and the
// callers print a database's results only when it is above zero.
struct Timings {
    double pipeline = -1; // seconds for all files through the pipeline
    // Per document, from a sample run one step at a time: preparing on one core, the whole store,
    // and of the store the ID counter and the transfer library's call.
    double prepareMs = 0, storeMs = 0, counterMs = 0, transferMs = 0;
};

// Points the configuration at the alias, builds the schema and a single root folder 'Scans' with
// ID 1, and wires workspace, audit and depot for one clerk. It then times the whole list through
// the pipeline and, only if every file was stored, profiles a sample step by step.
Timings importAll(const QString& alias, const QStringList& files, const QString& root, const QString& user) {
    Timings timings;
    IniFile ini = configIni();
    ini.writeString("DBase", "ODBC", alias);
    ini.writeString("DBase", "USERID", user);
    DbEngine db("bench");
    // Any failure here returns timings with pipeline at -1, so this database's report is skipped.
    if (!db.open(alias, user, "", "", nullptr) || !db.ensureSchema(nullptr) || !InitDatabase(db, "qolst"))
        return timings;
    QSqlQuery q = db.query();
    q.exec("INSERT INTO folders (ID, ParentID, OrvName, SECURITY) VALUES (1, 0, 'Scans', ':0001:')");
    const Workspace ws = Workspace::at(root);
    ws.ensure();
    AuditTrail audit;
    audit.open(&db);
    const LoggedOnUser clerk{"clerk", 2, ":0001:"};
    Depot depot(db, audit, clerk, ws);
    const auto types = readDocumentTypeLists(db);
    Importer importer(depot, ws, *types, 3, "bench");
    ImportPipeline pipeline(importer);
    // The pipeline reports through the finished signal, so a local event loop waits until the
    // lambda has copied the summary and quit it; the timer therefore covers the whole run.
    QEventLoop loop;
    ImportSummary summary;
    QObject::connect(&pipeline, &ImportPipeline::finished, &loop, [&](const ImportSummary& s) {
        summary = s;
        loop.quit();
    });
    QElapsedTimer t;
    t.start();
    pipeline.start(files, 1);
    loop.exec();
    const double seconds = t.nsecsElapsed() / 1e9;
    // A partial import returns without a rate, so no figure is printed for an incomplete run.
    if (summary.stored.size() != files.size())
        return timings;
    timings.pipeline = seconds;

    // The profile: the same steps one after the other on a sample.
    const QStringList sample = files.mid(0, 40);
    // The first 40 files at most are prepared and then stored into folder 1 again on this thread,
    // so each step's time is measured on its own, without the pipeline overlapping them.
    std::vector<PreparedDocument> prepared;
    t.restart();
    for (const QString& f : sample)
        prepared.push_back(importer.prepare(f));
    timings.prepareMs = t.nsecsElapsed() / 1e6 / double(sample.size());
    t.restart();
    for (PreparedDocument& doc : prepared)
        importer.store(doc, 1);
    timings.storeMs = t.nsecsElapsed() / 1e6 / double(sample.size());
    t.restart();
    for (int i = 0; i < sample.size(); ++i)
        GetSafeID(db, "LastImage", 2);
    timings.counterMs = t.nsecsElapsed() / 1e6 / double(sample.size());
    const QString archive = root + "/transfer.zip";
    // Store mode skips compression, so the timed calls below measure the transfer library rather
    // than zipping; each call gets its own document number counting up from 1000000.
    zip::packFile(sample.first(), archive, nullptr, zip::Method::Store);
    const QByteArray native = QFile::encodeName(archive);
    t.restart();
    for (int i = 0; i < sample.size(); ++i)
        Orv_SendDocumentToServer(1000000 + i, native.constData());
    timings.transferMs = t.nsecsElapsed() / 1e6 / double(sample.size());
    return timings;
}

// The ratio is baseline seconds over pipeline seconds: with 500 files, a 10 s baseline and a 20 s
// import, it prints 25.0 documents/s at 0.50 of the baseline.
void report(QTextStream& out, const QString& what, int count, double base, const Timings& t) {
    out << QStringLiteral("%1 import: %2 documents/s (%3 of the baseline)\n")
               .arg(what)
               .arg(count / t.pipeline, 0, 'f', 1)
               .arg(base / t.pipeline, 0, 'f', 2);
    out << QStringLiteral(
               "  per document, one step at a time: preparing %1 ms on one core; storing %2 ms, of "
               "which the ID counter %3 ms and the transfer library %4 ms\n")
               .arg(t.prepareMs, 0, 'f', 1)
               .arg(t.storeMs, 0, 'f', 1)
               .arg(t.counterMs, 0, 'f', 1)
               .arg(t.transferMs, 0, 'f', 1);
    out.flush();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("ORVO_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("ODBCINI", dir.filePath("odbc.ini").toUtf8());
    QDir().mkpath(dir.filePath("in"));
    QDir().mkpath(dir.filePath("zipped"));
    const int count = argc > 1 ? QString(argv[1]).toInt() : 500;
    QTextStream out(stdout);
    const QStringList files = makeScans(dir.path(), count);
    const double base = baseline(files, dir.filePath("zipped"));
    out << QStringLiteral("%1 scans; zipping and copying them: %2 documents/s\n")
               .arg(count)
               .arg(count / base, 0, 'f', 1);
    out.flush();

    odbc::createSqliteAlias("BENCH_SQLITE", dir.filePath("bench.db"));
    const Timings sqlite = importAll("BENCH_SQLITE", files, dir.filePath("root-sqlite"), "orvo");
    if (sqlite.pipeline > 0)
        report(out, "SQLite", count, base, sqlite);
    // PostgreSQL runs only when ORVO_TEST_PGHOST is set; the database name defaults to orvo_bench,
    // and the port and user come from ORVO_TEST_PGPORT and ORVO_TEST_PGUSER.
    const QString host = qEnvironmentVariable("ORVO_TEST_PGHOST");
    if (!host.isEmpty()) {
        const QString database = qEnvironmentVariable("ORVO_BENCH_PGDATABASE", "orvo_bench");
        odbc::createPostgresqlAlias("BENCH_PG", host, qEnvironmentVariableIntValue("ORVO_TEST_PGPORT"),
                                    database);
        const Timings pg =
            importAll("BENCH_PG", files, dir.filePath("root-pg"), qEnvironmentVariable("ORVO_TEST_PGUSER"));
        if (pg.pipeline > 0)
            report(out, "PostgreSQL", count, base, pg);
    }
    // The exit status depends on the SQLite import alone; a PostgreSQL run that fails only leaves
    // its report out.
    return sqlite.pipeline > 0 ? 0 : 1;
}
