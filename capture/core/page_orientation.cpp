#include "page_orientation.h"

#include "process_limits.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace orvo::capture {

namespace {

// Detection looks at a reduced page and takes a few seconds; minutes mean a page it chokes on.
constexpr int kTimeLimitMs = 2 * 60 * 1000;
constexpr qint64 kMemoryLimitBytes = qint64(2) << 30;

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
    if (turn != *rotate || turn % 90 != 0 || turn < 0 || turn >= 360)
        return std::nullopt;
    return Orientation{turn, *confidence};
}

std::optional<Orientation> detectOrientation(const QImage& page, const QString& workDir, QString* error) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (exe.isEmpty()) {
        *error = QStringLiteral("page orientation is not available: the tesseract program is not installed");
        return std::nullopt;
    }
    const QString dir = workDir.isEmpty() ? QDir::tempPath() : workDir;
    QTemporaryFile file(dir + QStringLiteral("/orient-XXXXXX.png"));
    if (!file.open() || !page.save(&file, "PNG") || !file.flush()) {
        *error = QStringLiteral("the page could not be written for orientation detection: %1")
                     .arg(file.errorString());
        return std::nullopt;
    }
    const int dpi = qRound(page.dotsPerMeterX() * 0.0254);
    QStringList args{file.fileName(), QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("0")};
    if (dpi >= 50 && dpi <= 4800)
        args << QStringLiteral("--dpi") << QString::number(dpi);
    QProcess p;
    // Like OCR: behind the user's own work, one thread, and a crafted page fails instead of
    // taking the machine's memory.
    setProcessLimits(p, {kMemoryLimitBytes, 0, true});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(exe, args);
    if (!p.waitForFinished(kTimeLimitMs)) {
        p.kill();
        p.waitForFinished();
        *error = QStringLiteral("orientation detection of the page did not finish in time");
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    const QString tooLittle = QStringLiteral("the page holds too little text to tell which way up it is");
    if (p.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("orientation detection ended abnormally (the program may use at most %1 MB)")
                     .arg(kMemoryLimitBytes >> 20);
        return std::nullopt;
    }
    if (p.exitCode() != 0) {
        // The program refuses a page with only a few characters.
        *error = why.contains(QLatin1String("Too few characters"))
                     ? tooLittle
                     : QStringLiteral("orientation detection failed: %1").arg(why.left(400));
        return std::nullopt;
    }
    std::optional<Orientation> found = parseOrientationReport(out);
    if (!found)
        *error = tooLittle;
    return found;
}

} // namespace orvo::capture
