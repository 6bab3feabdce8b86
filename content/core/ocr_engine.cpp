#include "ocr_engine.h"

#include "orvo_config.h"
#include "process_limits.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace orvo::ocr {

namespace {

// A page of a large scan takes seconds; one that takes minutes is a picture the program chokes on.
constexpr int kPageTimeLimitMs = 5 * 60 * 1000;
// A bounded page (see page_render.h) needs a few hundred megabytes.
constexpr qint64 kMemoryLimitBytes = qint64(2) << 30;

} // namespace

QString configuredLanguages() {
    return configIni().readString(QStringLiteral("Content"), QStringLiteral("OcrLanguages"),
                                  QString::fromLatin1(kDefaultLanguages));
}

bool setConfiguredLanguages(const QString& languages) {
    IniFile ini = configIni();
    return ini.writeString(QStringLiteral("Content"), QStringLiteral("OcrLanguages"), languages);
}

QString program() {
    return QStandardPaths::findExecutable(QStringLiteral("tesseract"));
}

QStringList installedLanguages() {
    const QString exe = program();
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, {QStringLiteral("--list-langs")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // The first line names the data directory; each further line is one language.
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList languages;
    for (int i = 1; i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();
        if (!l.isEmpty() && l != QLatin1String("osd"))
            languages << l;
    }
    return languages;
}

QString usableLanguages(const QString& wanted, const QStringList& installed) {
    QStringList usable;
    for (const QString& l : wanted.split('+', Qt::SkipEmptyParts)) {
        const QString name = l.trimmed();
        if (installed.contains(name) && !usable.contains(name))
            usable << name;
    }
    return usable.join('+');
}

std::optional<QString> readImage(const QImage& image, const QString& languages, const QString& workDir,
                                 int dpi, QString* error) {
    const QString exe = program();
    if (exe.isEmpty()) {
        *error = QStringLiteral("OCR is not available: the tesseract program is not installed");
        return std::nullopt;
    }
    if (languages.isEmpty()) {
        *error = QStringLiteral("OCR is not available: none of the chosen languages is installed");
        return std::nullopt;
    }
    QTemporaryFile page(workDir + QStringLiteral("/ocr-XXXXXX.png"));
    if (!page.open() || !image.save(&page, "PNG") || !page.flush()) {
        *error = QStringLiteral("the page could not be written for OCR: %1").arg(page.errorString());
        return std::nullopt;
    }
    QStringList args{page.fileName(), QStringLiteral("stdout"), QStringLiteral("-l"), languages};
    if (dpi > 0)
        args << QStringLiteral("--dpi") << QString::number(dpi);
    QProcess p;
    // OCR fills the processor, so the user's own work comes first; a page that makes the program
    // grow past its memory limit fails instead of taking the machine's memory. One thread: the
    // reader works in the background, page after page.
    setProcessLimits(p, {kMemoryLimitBytes, 0, true});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(exe, args);
    if (!p.waitForFinished(kPageTimeLimitMs)) {
        p.kill();
        p.waitForFinished();
        *error = QStringLiteral("OCR of the page did not finish in time");
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("OCR of the page ended abnormally (the program may use at most %1 MB)")
                     .arg(kMemoryLimitBytes >> 20);
        return std::nullopt;
    }
    if (p.exitCode() != 0) {
        *error = QStringLiteral("OCR failed: %1")
                     .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed().left(400));
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace orvo::ocr
