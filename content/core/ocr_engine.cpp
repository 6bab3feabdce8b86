/*
 * Wraps the tesseract program: it lists the installed languages, keeps the OCR language choice in
 * the configuration file and reads page pictures. readImage writes the picture through
 * tesseractPageFile and splits the languages with scriptGroups. For a mix of Latin and other
 * scripts, it first runs the Latin ones alone in TSV form and judges that reading with parseTsv
 * and TsvText::readsAsLatin before deciding on a second, full run. The otherScript flag carries
 * that decision across the pages of one document.
 */
#include "ocr_engine.h"

#include "orvo_config.h"
#include "tesseract_run.h"

#include <QProcess>

namespace orvo::ocr {

namespace {

// A page of a large scan takes seconds; one that takes minutes is a picture the program chokes on.
constexpr int kPageTimeLimitMs = 5 * 60 * 1000;

// The trained data of languages written in Latin letters, by the program's names for them.
const QStringList& latinLanguages() {
    // Each '+'-separated entry must match a name here exactly; any other name counts as another
    // script.
    static const QStringList names{
        "afr", "aze", "bos", "cat", "ceb", "ces", "cos", "cym", "dan", "deu", "enm", "eng", "epo", "est",
        "eus", "fao", "fil", "fin", "fra", "frk", "frm", "fry", "gla", "gle", "glg", "hat", "hrv", "hun",
        "ind", "isl", "ita", "jav", "lat", "lav", "lit", "ltz", "mlt", "mri", "msa", "nld", "nor", "oci",
        "pol", "por", "que", "ron", "slk", "slv", "spa", "sqi", "srp_latn", "sun", "swa", "swe", "ton",
        "tur", "uzb", "vie", "yor"};
    return names;
}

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
    // Waits at most 30 s. A run that hangs, fails to start or exits with an error gives an empty
    // list, as if nothing were installed.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // The first line names the data directory; each further line is one language.
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList languages;
    // Starting at 1 skips the header line. osd is left out because it is the script detector's
    // data.
    for (int i = 1; i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();
        if (!l.isEmpty() && l != QLatin1String("osd"))
            languages << l;
    }
    return languages;
}

// For "eng+ ara+eng+xyz" with eng and ara installed, entries are trimmed, xyz is dropped and the
// second eng is ignored, giving "eng+ara".
QString usableLanguages(const QString& wanted, const QStringList& installed) {
    QStringList usable;
    for (const QString& l : wanted.split('+', Qt::SkipEmptyParts)) {
        const QString name = l.trimmed();
        if (installed.contains(name) && !usable.contains(name))
            usable << name;
    }
    return usable.join('+');
}

// "deu+ara+eng" gives latin "deu+eng" and other "ara". When either is empty, readImage sees no
// mix.
ScriptGroups scriptGroups(const QString& languages) {
    QStringList latin, other;
    for (const QString& l : languages.split('+', Qt::SkipEmptyParts))
        (latinLanguages().contains(l.trimmed()) ? latin : other) << l.trimmed();
    return {latin.join('+'), other.join('+')};
}

TsvText parseTsv(const QByteArray& tsv) {
    TsvText out;
    double confidenceSum = 0;
    QString line;
    QString lastLine, lastParagraph;
    const auto endLine = [&] {
        if (!line.isEmpty())
            out.text += line + u'\n';
        line.clear();
    };
    // level, page, block, paragraph, line, word, left, top, width, height, confidence, text
    for (const QByteArray& row : tsv.split('\n')) {
        const QList<QByteArray> cells = row.split('\t');
        // Only word rows (level 5) with all twelve columns pass. The header row and the page,
        // block, paragraph and line rows are skipped.
        if (cells.size() < 12 || cells[0] != "5")
            continue;
        const QString text = QString::fromUtf8(cells[11]).trimmed();
        const double confidence = cells[10].toDouble();
        // Empty words and negative confidences are skipped, so they count neither among the words
        // nor in the mean.
        if (text.isEmpty() || confidence < 0)
            continue;
        const QString paragraph = QString::fromLatin1(cells[1] + '.' + cells[2] + '.' + cells[3]);
        const QString lineKey = paragraph + u'.' + QString::fromLatin1(cells[4]);
        // A new line writes the previous one. A new paragraph also gets an empty line before it,
        // except for the first.
        if (lineKey != lastLine) {
            endLine();
            if (!lastParagraph.isEmpty() && paragraph != lastParagraph)
                out.text += u'\n';
            lastLine = lineKey;
            lastParagraph = paragraph;
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        confidenceSum += confidence;
        ++out.words;
        if (confidence < kDoubtfulWord)
            ++out.doubtful;
    }
    endLine();
    out.confidence = out.words > 0 ? confidenceSum / out.words : 0;
    return out;
}

bool TsvText::readsAsLatin() const {
    // 100 words with a mean of 80 and 6 under kDoubtfulWord fail, since 6 exceeds 0.05 × 100 = 5.
    // A page with no words never passes.
    return words > 0 && confidence >= kLatinConfidence && doubtful <= kLatinDoubtfulShare * words;
}

std::optional<QString> readImage(const QImage& image, const QString& languages, const QString& workDir,
                                 int dpi, QString* error, std::atomic<bool>* otherScript, QString* languagesUsed) {
    if (program().isEmpty()) {
        *error = QStringLiteral("OCR is not available: the tesseract program is not installed");
        return std::nullopt;
    }
    if (languages.isEmpty()) {
        *error = QStringLiteral("OCR is not available: none of the chosen languages is installed");
        return std::nullopt;
    }
    const QString what = QStringLiteral("OCR");
    const std::unique_ptr<QTemporaryFile> file = tesseractPageFile(image, workDir, what, error);
    if (!file)
        return std::nullopt;
    QStringList args{file->fileName(), QStringLiteral("stdout")};
    if (dpi > 0)
        args << QStringLiteral("--dpi") << QString::number(dpi);
    const ScriptGroups groups = scriptGroups(languages);
    // The Latin-only pass runs only for a real mix, and only until some page sets otherScript;
    // after that, each page goes straight to the full run.
    if (!groups.latin.isEmpty() && !groups.other.isEmpty() && !(otherScript && otherScript->load())) {
        const std::optional<QByteArray> tsv =
            runTesseractProgram(args + QStringList{QStringLiteral("-l"), groups.latin, QStringLiteral("tsv")},
                                kPageTimeLimitMs, what, nullptr, {}, error);
        if (!tsv)
            return std::nullopt;
        const TsvText latin = parseTsv(*tsv);
        // Accepted: the TSV reading, in parseTsv's lines and paragraphs, is the page's text, and
        // no full run follows.
        if (latin.readsAsLatin()) {
            if (languagesUsed)
                *languagesUsed = groups.latin;
            return latin.text;
        }
        // Set before the full run, so later pages sharing the flag skip the Latin pass.
        if (otherScript)
            otherScript->store(true);
    }
    // The only run when the languages are of one group or otherScript was set. Unlike the TSV
    // pass, its output is returned as the program wrote it.
    const std::optional<QByteArray> out = runTesseractProgram(
        args + QStringList{QStringLiteral("-l"), languages}, kPageTimeLimitMs, what, nullptr, {}, error);
    if (!out)
        return std::nullopt;
    if (languagesUsed)
        *languagesUsed = languages;
    return QString::fromUtf8(*out);
}

} // namespace orvo::ocr
