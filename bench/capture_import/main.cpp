// Imports generated A4 300 dpi scans, half 1-bit Group 4 TIFF and half colour JPEG, as a scanning
// station feeds them: slightly skewed, some upside down, blank backs and separator sheets among
// them. Prints the import's documents per second with every cleaning step and barcode reading on
// against the same import without them, in the same run (goal: at most 1.5 times the time), and
// against the least any change to the pixels costs: decoding each page whole and writing it again.
// Usage: bench_capture_import [pages]
#include "audit.h"
#include "barcode_sheets.h"
#include "capture_options.h"
#include "db_engine.h"
#include "depot.h"
#include "document_type.h"
#include "imaging.h"
#include "import_pipeline.h"
#include "logon.h"
#include "odbc_aliases.h"
#include "orvo_config.h"
#include "schema.h"
#include "text_page.h"
#include "tiff_pages.h"
#include "workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>
#include <QtConcurrent/QtConcurrentMap>

using namespace orvo;

namespace {

constexpr int kDpi = 300;
constexpr double kBudget = 1.5;

// Page `i` of the feed: every sixth a separator sheet, every eighth a blank back, every twelfth
// upside down, the rest skewed by up to 2 degrees either way.
QImage feedPage(int i) {
    QImage page;
    if (i % 6 == 5) {
        page = QImage(2480, 3508, QImage::Format_RGB32);
        page.fill(Qt::white);
        page = test::withBarcode(page, test::barcodeImage(QStringLiteral("PATCHT"), false, 4), {300, 300});
    } else if (i % 8 == 7) {
        page = QImage(2480, 3508, QImage::Format_RGB32);
        page.fill(Qt::white);
    } else {
        page = test::textPage((i % 9 - 4) * 0.5);
        if (i % 12 == 3)
            page = page.transformed(QTransform().rotate(180));
    }
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    return page;
}

QStringList makeFeed(const QString& dir, int count) {
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QImage page = feedPage(i);
        const bool mono = i % 2 == 0;
        const QString path = QStringLiteral("%1/scan%2.%3").arg(dir).arg(i, 4, 10, QChar('0')).arg(mono ? "tif" : "jpg");
        if (mono) {
            QImage bits = page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
            bits.setDotsPerMeterX(page.dotsPerMeterX());
            bits.setDotsPerMeterY(page.dotsPerMeterY());
            QImageWriter writer(path, "tiff");
            writer.setCompression(1);
            writer.write(bits);
        } else {
            page.convertToFormat(QImage::Format_RGB888).save(path, "JPEG", 85);
        }
        files << path;
    }
    return files;
}

// Seconds for the whole feed through the import pipeline on a fresh SQLite database.
double importFeed(const QString& dir, const QString& name, const QStringList& files,
                  const CaptureOptions* capture, ImportSummary* summary) {
    odbc::createSqliteAlias(name, dir + '/' + name + ".db");
    IniFile ini = configIni();
    ini.writeString("DBase", "ODBC", name);
    DbEngine db(name);
    if (!db.open(name, "orvo", "", "", nullptr) || !db.ensureSchema(nullptr) || !InitDatabase(db, "qolst"))
        return -1;
    QSqlQuery q = db.query();
    q.exec("INSERT INTO folders (ID, ParentID, OrvName, SECURITY) VALUES (1, 0, 'Scans', ':0001:')");
    const Workspace ws = Workspace::at(dir + "/root-" + name);
    ws.ensure();
    AuditTrail audit;
    audit.open(&db);
    const LoggedOnUser clerk{"clerk", 2, ":0001:"};
    Depot depot(db, audit, clerk, ws);
    const auto types = readDocumentTypeLists(db);
    Importer importer(depot, ws, *types, 3, "bench");
    if (capture)
        importer.cleanPages(*capture);
    ImportPipeline pipeline(importer);
    QEventLoop loop;
    QObject::connect(&pipeline, &ImportPipeline::finished, &loop, [&](const ImportSummary& s) {
        *summary = s;
        loop.quit();
    });
    QElapsedTimer t;
    t.start();
    pipeline.start(files, 1);
    loop.exec();
    return t.nsecsElapsed() / 1e9;
}

// Seconds to decode every page whole and write it again in its own format, on every core as the
// import's preparation runs.
double decodeAndWrite(const QStringList& files, const QString& dir) {
    QElapsedTimer t;
    t.start();
    QtConcurrent::blockingMap(files, [&dir](const QString& file) {
        const QImage page = imaging::loadImage(file);
        const QString out = dir + '/' + QFileInfo(file).fileName();
        if (file.endsWith(QLatin1String(".tif"))) {
            imaging::TiffPagesWriter writer;
            writer.open(out) && writer.append(page) && writer.close();
        } else {
            page.save(out, "JPEG", 92);
        }
    });
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("ORVO_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("ODBCINI", dir.filePath("odbc.ini").toUtf8());
    const int count = argc > 1 ? std::max(12, QString(argv[1]).toInt()) : 48;
    QDir().mkpath(dir.filePath("in"));
    const QStringList files = makeFeed(dir.filePath("in"), count);
    QTextStream out(stdout);

    QDir().mkpath(dir.filePath("rewritten"));
    const double floor = decodeAndWrite(files, dir.filePath("rewritten"));
    ImportSummary plain, cleaned;
    const double base = importFeed(dir.path(), "plain", files, nullptr, &plain);
    CaptureOptions all;
    all.despeckle = all.deskew = all.turnUpright = all.dropBlank = all.splitByBarcode = true;
    const double full = importFeed(dir.path(), "capture", files, &all, &cleaned);
    if (base <= 0 || full <= 0 || plain.stored.size() != count) {
        out << "the import failed\n";
        return 1;
    }
    const double ratio = full / base;
    out << QStringLiteral("%1 A4 scans at %2 dpi, 1-bit and colour: import %3 documents/s; with every cleaning "
                          "step and barcode reading %4 documents/s\n")
               .arg(count)
               .arg(kDpi)
               .arg(count / base, 0, 'f', 1)
               .arg(count / full, 0, 'f', 1);
    out << QStringLiteral("  %1 times the time of the import alone (goal at most %2: %3); %4 stored, %5 blank "
                          "and %6 separator page(s) dropped, %7 turned, %8 straightened\n")
               .arg(ratio, 0, 'f', 2)
               .arg(kBudget, 0, 'f', 1)
               .arg(ratio <= kBudget ? "met" : "MISSED")
               .arg(cleaned.documents)
               .arg(cleaned.blankPages)
               .arg(cleaned.separators)
               .arg(cleaned.turned)
               .arg(cleaned.deskewed);
    out << QStringLiteral("  decoding each page whole and writing it again alone: %1 documents/s, %2 times the "
                          "import alone; the cleaning import is %3 times that\n")
               .arg(count / floor, 0, 'f', 1)
               .arg(floor / base, 0, 'f', 2)
               .arg(full / floor, 0, 'f', 2);
    return 0;
}
