// OCR of generated multi-page scans, one of Latin and one of Arabic letters: the `tesseract` program
// run alone on their pages, one after the other as a user would, against the background reader's
// own path (TextExtractor) on the same pages as one TIFF document, in the same languages and the
// same run; and the reader's path on the Latin scan with English and Arabic configured against
// English alone. Prints pages per second and the ratios against their goals.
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
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <optional>

using namespace orvo;

namespace {

constexpr int kDpi = 300;
// Our pages per second at least 1.7 times the program's alone: the pages of a document are read on
// every core.
constexpr double kGoal = 1.70;
// A page of Latin letters read with Latin and Arabic configured costs at most this much more than
// with English alone: it is read in the Latin languages only.
constexpr double kLanguageCostGoal = 1.15;

const QStringList kWords{"invoice",  "contract", "delivery", "payment",  "customer", "account", "archive",
                         "document", "signed",   "received", "order",    "number",   "total",   "balance",
                         "letter",   "office",   "copy",     "approved", "supplier", "address", "month",
                         "report",   "the",      "of",       "and",      "for",      "with",    "on",
                         "to",       "by",       "page",     "date"};

const QStringList kArabicWords{"فاتورة", "عقد",   "تسليم", "دفع",   "عميل",  "حساب",   "أرشيف", "وثيقة",
                               "موقع",   "استلام", "طلب",   "رقم",   "مجموع", "رصيد",   "رسالة", "مكتب",
                               "نسخة",   "موافقة", "مورد",  "عنوان", "شهر",   "تقرير", "في",    "من"};

// An A4 page at 300 dpi: lines of words, some specks and a faint grey cast, as a scanner gives it;
// Arabic lines are set from the right. The first word of the page is returned in *firstWord to
// check that both readers read it.
QImage makePage(int index, bool arabic, QString* firstWord) {
    QImage page(2480, 3508, QImage::Format_Grayscale8);
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    page.fill(QColor(245, 245, 245));
    QRandomGenerator rng(quint32(1000 + index));
    QPainter p(&page);
    QFont font(arabic ? QStringLiteral("DejaVu Sans") : QStringLiteral("DejaVu Serif"));
    font.setPixelSize(46); // 11 points at 300 dpi
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    const int lineHeight = 70;
    for (int y = 300; y < page.height() - 300; y += lineHeight) {
        const QStringList& words = arabic ? kArabicWords : kWords;
        QStringList line;
        for (int w = 0; w < 10; ++w)
            line << words[int(rng.bounded(quint32(words.size())))];
        if (firstWord->isEmpty())
            *firstWord = line.first();
        if (arabic)
            p.drawText(QRect(250, y - lineHeight, page.width() - 500, lineHeight), Qt::AlignRight | Qt::AlignBottom,
                       line.join(' '));
        else
            p.drawText(250, y, line.join(' '));
    }
    p.end();
    for (int speck = 0; speck < 4000; ++speck) {
        const int x = int(rng.bounded(quint32(page.width()))), y = int(rng.bounded(quint32(page.height())));
        page.scanLine(y)[x] = uchar(rng.bounded(120u));
    }
    return page;
}

// Whether each page was read: a Latin page's text holds its first word, an Arabic page's text has
// Arabic letters (what OCR makes of one word is less certain there). Names the first that fails.
bool allRead(const QStringList& texts, const QStringList& firstWords, bool arabic) {
    static const QRegularExpression arabicLetters(QStringLiteral("[\\x{0621}-\\x{064A}]{3}"));
    for (int i = 0; i < firstWords.size(); ++i)
        if (arabic ? !texts.value(i).contains(arabicLetters)
                   : !texts.value(i).contains(firstWords[i], Qt::CaseInsensitive)) {
            std::fprintf(stderr, "page %d: the text read lacks \"%s\"\n", i + 1, qPrintable(firstWords[i]));
            return false;
        }
    return true;
}

// A generated scan: its pages as files for the program alone, and as one TIFF for the reader.
struct Scan {
    QStringList files, firstWords;
    QString tiff;
    bool arabic = false;
};

std::optional<Scan> writeScan(const QString& dir, const QString& name, int count, bool arabic) {
    Scan scan;
    scan.arabic = arabic;
    scan.tiff = QDir(dir).filePath(name + QStringLiteral(".tif"));
    imaging::TiffPagesWriter tiff;
    if (!tiff.open(scan.tiff)) {
        std::fprintf(stderr, "%s\n", qPrintable(tiff.errorString()));
        return std::nullopt;
    }
    for (int i = 0; i < count; ++i) {
        QString word;
        const QImage page = makePage(i, arabic, &word);
        const QString file = QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(name).arg(i));
        if (!page.save(file, "PNG") || !tiff.append(page)) {
            std::fprintf(stderr, "%s cannot be written\n", qPrintable(file));
            return std::nullopt;
        }
        scan.files << file;
        scan.firstWords << word;
    }
    if (!tiff.close()) {
        std::fprintf(stderr, "%s\n", qPrintable(tiff.errorString()));
        return std::nullopt;
    }
    return scan;
}

// The program on one page as a user runs it; `oneThread` limits it to one thread as the reader does.
QString runProgram(const QString& exe, const QString& file, const QString& languages, bool oneThread = false) {
    QProcess p;
    if (oneThread) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
    }
    p.start(exe, {file, QStringLiteral("stdout"), QStringLiteral("-l"), languages});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Seconds the program alone takes on the pages, one after the other; -1 when a page was not read.
double timeAlone(const QString& exe, const Scan& scan, const QString& languages, bool oneThread) {
    QElapsedTimer timer;
    timer.start();
    QStringList texts;
    for (const QString& f : scan.files)
        texts << runProgram(exe, f, languages, oneThread);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return allRead(texts, scan.firstWords, scan.arabic) ? seconds : -1;
}

// Seconds the reader's path takes on the scan as one document; -1 when a page was not read.
double timeOurs(const QString& dir, const Scan& scan, const QString& languages) {
    TextExtractor extractor(QDir(dir).filePath(QStringLiteral("work")));
    extractor.setOcrLanguages(languages);
    QElapsedTimer timer;
    timer.start();
    const ExtractedText text = extractor.extract(scan.tiff, DocumentType::Graphics);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!text.ok()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(scan.tiff), qPrintable(text.error));
        return -1;
    }
    return allRead(text.pages, scan.firstWords, scan.arabic) ? seconds : -1;
}

bool report(const char* what, double ratio, double goal, bool atLeast) {
    const bool met = atLeast ? ratio >= goal : ratio <= goal;
    std::printf("  %-44s %6.2f (goal %s %.2f): %s\n", what, ratio, atLeast ? "at least" : "at most", goal,
                met ? "met" : "MISSED");
    return met;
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
    if (languages != QLatin1String("eng+ara")) {
        std::printf("skipped: English and Arabic trained data are not both installed for tesseract\n");
        return 0;
    }
    const std::optional<Scan> latin = writeScan(dir, QStringLiteral("latin"), count, false);
    const std::optional<Scan> arabic = writeScan(dir, QStringLiteral("arabic"), count, true);
    if (!latin || !arabic)
        return 1;
    // One page read before timing, so that no side pays for loading the trained data from disk.
    runProgram(exe, latin->files.first(), languages);

    std::printf("scans of %d A4 pages at %d dpi, languages %s, %d cores\n", count, kDpi, qPrintable(languages),
                QThread::idealThreadCount());
    bool met = true;
    for (const Scan* scan : {&*latin, &*arabic}) {
        const double alone = timeAlone(exe, *scan, languages, false);
        // The program's own threads cost more than they give on some machines, so the reader's gain
        // is also shown against the program held to one thread, as the reader holds each page.
        const double aloneOneThread = timeAlone(exe, *scan, languages, true);
        const double ours = timeOurs(dir, *scan, languages);
        if (alone < 0 || aloneOneThread < 0 || ours < 0)
            return 1;
        std::printf("%s pages:\n", scan->arabic ? "Arabic" : "Latin");
        std::printf("  %-44s %6.3f pages/s\n", "tesseract alone, page after page", count / alone);
        std::printf("  %-44s %6.3f pages/s\n", "tesseract alone, one thread, page after page",
                    count / aloneOneThread);
        std::printf("  %-44s %6.3f pages/s\n", "background reader's path", count / ours);
        met = report("reader against tesseract alone", alone / ours, kGoal, true) && met;
        std::printf("  %-44s %6.2f\n", "reader against tesseract alone, one thread", aloneOneThread / ours);
        if (scan->arabic)
            continue;
        const double english = timeOurs(dir, *scan, QStringLiteral("eng"));
        if (english < 0)
            return 1;
        std::printf("  %-44s %6.3f pages/s\n", "background reader's path, English alone", count / english);
        met = report("cost of eng+ara over English alone", ours / english, kLanguageCostGoal, false) && met;
    }
    return met ? 0 : 1;
}
