// Imports generated A4 300 dpi scans (JPEG and TIFF) as documents with thumbnails, on SQLite and,
// when a test server is given, on PostgreSQL, and prints documents per second against only zipping
// and copying the same files in the same run.
#include "audit.h"
#include "db_engine.h"
#include "depot.h"
#include "document_type.h"
#include "importer.h"
#include "logon.h"
#include "odbc_aliases.h"
#include "orvo_config.h"
#include "schema.h"
#include "workspace.h"
#include "zip_archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace orvo;

namespace {

// Two scans made with ImageMagick, copied under new names up to `count` files.
QStringList makeScans(const QString& dir, int count) {
    const QString jpeg = dir + "/scan.jpg", tiff = dir + "/scan.tif";
    QProcess::execute("convert", {"-size", "2480x3508", "-density", "300", "gradient:white-gray80", "-fill",
                                  "black", "-pointsize", "48", "-annotate", "+200+400",
                                  "Invoice 2026-12 page scan", "-quality", "85", jpeg});
    QProcess::execute("convert", {jpeg, "-monochrome", "-compress", "Group4", tiff});
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString src = i % 2 ? tiff : jpeg;
        const QString name =
            QStringLiteral("%1/in/scan%2.%3").arg(dir).arg(i, 4, 10, QChar('0')).arg(QFileInfo(src).suffix());
        QFile::copy(src, name);
        files << name;
    }
    return files;
}

double baseline(const QStringList& files, const QString& out) {
    QElapsedTimer t;
    t.start();
    for (const QString& f : files) {
        const QString archive = out + '/' + QFileInfo(f).completeBaseName() + ".ZIP";
        zip::packFile(f, archive);
        QFile::copy(archive, archive + ".copy");
    }
    return t.nsecsElapsed() / 1e9;
}

double importAll(const QString& alias, const QStringList& files, const QString& root, const QString& user) {
    IniFile ini = configIni();
    ini.writeString("DBase", "ODBC", alias);
    ini.writeString("DBase", "USERID", user);
    DbEngine db("bench");
    if (!db.open(alias, user, "", "", nullptr) || !db.ensureSchema(nullptr) || !InitDatabase(db, "qolst"))
        return -1;
    QSqlQuery q = db.query();
    q.exec("INSERT INTO folders (ID, ParentID, OrvName, SECURITY) VALUES (1, 0, 'Scans', ':0001:')");
    const Workspace ws = Workspace::at(root);
    ws.ensure();
    AuditTrail audit;
    audit.open(&db);
    const LoggedOnUser clerk{"clerk", 2, ":0001:"};
    Depot depot(db, audit, clerk, ws);
    const auto types = readDocumentTypeLists(db);
    Importer importer(depot, audit, ws, *types, 3, "bench");
    QElapsedTimer t;
    t.start();
    for (const QString& f : files)
        if (importer.importFile(f, 1) < 0)
            return -1;
    return t.nsecsElapsed() / 1e9;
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
    const double sqlite = importAll("BENCH_SQLITE", files, dir.filePath("root-sqlite"), "orvo");
    out << QStringLiteral("SQLite import: %1 documents/s (%2 of the baseline)\n")
               .arg(count / sqlite, 0, 'f', 1)
               .arg(base / sqlite, 0, 'f', 2);
    out.flush();
    const QString host = qEnvironmentVariable("ORVO_TEST_PGHOST");
    if (!host.isEmpty()) {
        const QString database = qEnvironmentVariable("ORVO_BENCH_PGDATABASE", "orvo_bench");
        odbc::createPostgresqlAlias("BENCH_PG", host, qEnvironmentVariableIntValue("ORVO_TEST_PGPORT"),
                                    database);
        const double pg =
            importAll("BENCH_PG", files, dir.filePath("root-pg"), qEnvironmentVariable("ORVO_TEST_PGUSER"));
        out << QStringLiteral("PostgreSQL import: %1 documents/s (%2 of the baseline)\n")
                   .arg(count / pg, 0, 'f', 1)
                   .arg(base / pg, 0, 'f', 2);
    }
    return sqlite > 0 ? 0 : 1;
}
