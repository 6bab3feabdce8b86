/*
 * Runs the OCR program in orientation-only mode on a page and reads the quarter turn and its
 * confidence from the program's text report. detectOrientation builds the arguments, hands the
 * page to runTesseract under a time limit, then passes the output to parseOrientationReport, which
 * accepts only a whole quarter turn.
 */
#include "page_orientation.h"

#include "tesseract_run.h"

#include <QRegularExpression>

namespace orvo::capture {

namespace {

// Detection looks at a reduced page and takes a few seconds; minutes mean a page it chokes on.
constexpr int kTimeLimitMs = 2 * 60 * 1000;

// Matches the label, a colon and a number, with the label escaped so its spaces match literally;
// only the first match counts. No match and a capture that does not parse (ok stays false) both
// give nothing.
std::optional<double> number(const QString& report, const QString& label) {
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?[0-9.]+)"));
    const QRegularExpressionMatch m = re.match(report);
    bool ok = false;
    const double value = m.hasMatch() ? m.captured(1).toDouble(&ok) : 0.0;
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

std::optional<Orientation> parseOrientationReport(const QString& report) {
    const std::optional<double> rotate = number(report, QStringLiteral("Rotate"));
    const std::optional<double> confidence = number(report, QStringLiteral("Orientation confidence"));
    if (!rotate || !confidence)
        return std::nullopt;
    const int turn = int(*rotate);
    // Refuses a fractional turn (90.5 truncates to 90, which differs from 90.5), one that is not a
    // multiple of 90, and one outside 0 to 270, so 450 is refused rather than folded to 90.
    if (turn != *rotate || turn % 90 != 0 || turn < 0 || turn >= 360)
        return std::nullopt;
    return Orientation{turn, *confidence};
}

std::optional<Orientation> detectOrientation(const QImage& page, const QString& workDir, QString* error) {
    // 0.0254 turns dots per metre into dots per inch (11811 gives 300); the resolution is passed
    // only when it is plausible, from 50 to 4800.
    const int dpi = qRound(page.dotsPerMeterX() * 0.0254);
    // Page segmentation mode 0 asks the program for orientation and script detection only, not for
    // text.
    QStringList args{QStringLiteral("--psm"), QStringLiteral("0")};
    if (dpi >= 50 && dpi <= 4800)
        args << QStringLiteral("--dpi") << QString::number(dpi);
    QString said;
    const std::optional<QString> out =
        runTesseract(page, args, workDir, kTimeLimitMs, QStringLiteral("orientation detection"), error, &said);
    const QString tooLittle = QStringLiteral("the page holds too little text to tell which way up it is");
    // The program refuses a page with only a few characters.
    if (!out && said.contains(QLatin1String("Too few characters")))
        *error = tooLittle;
    if (!out)
        return std::nullopt;
    // A report without a usable quarter turn gets the same message as the program's own refusal.
    std::optional<Orientation> found = parseOrientationReport(*out);
    if (!found)
        *error = tooLittle;
    return found;
}

} // namespace orvo::capture
