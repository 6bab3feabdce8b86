#include "ocr_engine.h"

#include "orvo_config.h"
#include "tesseract_run.h"

#include <QProcess>

namespace orvo::ocr {

namespace {

// A page of a large scan takes seconds; one that takes minutes is a picture the program chokes on.
constexpr int kPageTimeLimitMs = 5 * 60 * 1000;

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
    return tesseractProgram();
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
    if (program().isEmpty()) {
        *error = QStringLiteral("OCR is not available: the tesseract program is not installed");
        return std::nullopt;
    }
    if (languages.isEmpty()) {
        *error = QStringLiteral("OCR is not available: none of the chosen languages is installed");
        return std::nullopt;
    }
    QStringList args{QStringLiteral("-l"), languages};
    if (dpi > 0)
        args << QStringLiteral("--dpi") << QString::number(dpi);
    return runTesseract(image, args, workDir, kPageTimeLimitMs, QStringLiteral("OCR"), error);
}

} // namespace orvo::ocr
