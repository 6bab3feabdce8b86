// OCR of a generated multi-page scan: the `tesseract` program run alone on its pages, one after the
// other as a user would, against the background reader's own path (TextExtractor) on the same pages
// as one TIFF document, in the same languages and the same run. Prints pages per second of both and
// their ratio.
// Usage: bench_ocr <scratch dir> [pages]
#include "ocr_engine.h"
#include "text_extractor.h"
#include "tiff_pages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>
#include <cstdio>

using namespace orvo;

namespace {

constexpr int kDpi = 300;
// Our pages per second at least 1.7 times the program's alone: the pages of a document are read on
// every core.
constexpr double kGoal = 1.70;

const QStringList kWords{"invoice",  "contract", "delivery", "payment",  "customer", "account", "archive",
                         "document", "signed",   "received", "order",    "number",   "total",   "balance",
                         "letter",   "office",   "copy",     "approved", "supplier", "address", "month",
                         "report",   "the",      "of",       "and",      "for",      "with",    "on",
                         "to",       "by",       "page",     "date"};

// An A4 page at 300 dpi: lines of words, some specks and a faint grey cast, as a scanner gives it.
// The first word of the page is returned in *firstWord to check that both readers read it.
QImage makePage(int index, QString* firstWord) {
    QImage page(2480, 3508, QImage::Format_Grayscale8);
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    page.fill(QColor(245, 245, 245));
    QRandomGenerator rng(quint32(1000 + index));
    QPainter p(&page);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(46); // 11 points at 300 dpi
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    const int lineHeight = 70;
    for (int y = 300; y < page.height() - 300; y += lineHeight) {
        QStringList line;
        for (int w = 0; w < 10; ++w)
            line << kWords[int(rng.bounded(quint32(kWords.size())))];
        if (firstWord->isEmpty())
            *firstWord = line.first();
        p.drawText(250, y, line.join(' '));
    }
    p.end();
    for (int speck = 0; speck < 4000; ++speck) {
        const int x = int(rng.bounded(quint32(page.width()))), y = int(rng.bounded(quint32(page.height())));
        page.scanLine(y)[x] = uchar(rng.bounded(120u));
    }
    return page;
}

// Whether each page's text holds its first word; names the first that does not.
bool allRead(const QStringList& texts, const QStringList& firstWords) {
    for (int i = 0; i < firstWords.size(); ++i)
        if (!texts.value(i).contains(firstWords[i], Qt::CaseInsensitive)) {
            std::fprintf(stderr, "page %d: the text read lacks \"%s\"\n", i + 1, qPrintable(firstWords[i]));
            return false;
        }
    return true;
}

QString runProgram(const QString& exe, const QString& file, const QString& languages) {
    QProcess p;
    p.start(exe, {file, QStringLiteral("stdout"), QStringLiteral("-l"), languages});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <scratch dir> [pages]\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int count = argc == 3 ? std::max(1, atoi(argv[2])) : 12;
    const QString exe = ocr::program();
    if (exe.isEmpty()) {
        std::printf("skipped: the tesseract program is not installed\n");
        return 0;
    }
    const QString languages =
        ocr::usableLanguages(QString::fromLatin1(ocr::kDefaultLanguages), ocr::installedLanguages());
    if (languages.isEmpty()) {
        std::printf("skipped: neither English nor Arabic trained data is installed for tesseract\n");
        return 0;
    }

    QStringList files, firstWords;
    const QString scan = QDir(dir).filePath(QStringLiteral("scan.tif"));
    imaging::TiffPagesWriter tiff;
    if (!tiff.open(scan)) {
        std::fprintf(stderr, "%s\n", qPrintable(tiff.errorString()));
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        QString word;
        const QImage page = makePage(i, &word);
        const QString file = QDir(dir).filePath(QStringLiteral("page_%1.png").arg(i));
        if (!page.save(file, "PNG") || !tiff.append(page)) {
            std::fprintf(stderr, "%s cannot be written\n", qPrintable(file));
            return 1;
        }
        files << file;
        firstWords << word;
    }
    if (!tiff.close()) {
        std::fprintf(stderr, "%s\n", qPrintable(tiff.errorString()));
        return 1;
    }
    // One page read before timing, so that neither side pays for loading the trained data from disk.
    runProgram(exe, files.first(), languages);

    QElapsedTimer timer;
    timer.start();
    QStringList texts;
    for (const QString& f : files)
        texts << runProgram(exe, f, languages);
    const double alone = timer.nsecsElapsed() / 1e9;
    if (!allRead(texts, firstWords))
        return 1;
    TextExtractor extractor(QDir(dir).filePath(QStringLiteral("work")));
    extractor.setOcrLanguages(languages);
    timer.restart();
    const ExtractedText text = extractor.extract(scan, DocumentType::Graphics);
    const double ours = timer.nsecsElapsed() / 1e9;
    if (!text.ok()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(scan), qPrintable(text.error));
        return 1;
    }
    if (!allRead(text.pages, firstWords))
        return 1;

    const double ratio = alone / ours;
    std::printf("a scan of %d A4 pages at %d dpi, languages %s, %d cores\n", count, kDpi,
                qPrintable(languages), QThread::idealThreadCount());
    std::printf("%-28s %8.3f pages/s\n", "tesseract alone", count / alone);
    std::printf("%-28s %8.3f pages/s\n", "background reader's path", count / ours);
    std::printf("ratio %.2f; goal at least %.2f: %s\n", ratio, kGoal, ratio >= kGoal ? "met" : "MISSED");
    return ratio >= kGoal ? 0 : 1;
}
