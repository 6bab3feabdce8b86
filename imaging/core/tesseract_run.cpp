#include "tesseract_run.h"

#include "process_limits.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace orvo {

namespace {
// A bounded page (see page_render.h) needs a few hundred megabytes.
constexpr qint64 kMemoryLimitBytes = qint64(2) << 30;
} // namespace

QString tesseractProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("tesseract"));
}

std::optional<QString> runTesseract(const QImage& page, const QStringList& args, const QString& workDir,
                                    int timeLimitMs, const QString& what, QString* error,
                                    QString* programError) {
    const QString exe = tesseractProgram();
    if (exe.isEmpty()) {
        *error = QStringLiteral("%1 is not available: the tesseract program is not installed").arg(what);
        return std::nullopt;
    }
    const QString dir = workDir.isEmpty() ? QDir::tempPath() : workDir;
    QTemporaryFile file(dir + QStringLiteral("/tesseract-XXXXXX.png"));
    if (!file.open() || !page.save(&file, "PNG") || !file.flush()) {
        *error = QStringLiteral("the page could not be written for %1: %2").arg(what, file.errorString());
        return std::nullopt;
    }
    QProcess p;
    // The program fills the processor, so the user's own work comes first; a page that makes it
    // grow past its memory limit fails instead of taking the machine's memory. One thread: pages are
    // read in the background, one after another.
    setProcessLimits(p, {kMemoryLimitBytes, 0, true});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(exe, QStringList{file.fileName(), QStringLiteral("stdout")} + args);
    if (!p.waitForFinished(timeLimitMs)) {
        p.kill();
        p.waitForFinished();
        *error = QStringLiteral("%1 of the page did not finish in time").arg(what);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("%1 of the page ended abnormally (the program may use at most %2 MB)")
                     .arg(what)
                     .arg(kMemoryLimitBytes >> 20);
        return std::nullopt;
    }
    if (p.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        *error = QStringLiteral("%1 failed: %2").arg(what, said.left(400));
        if (programError)
            *programError = said;
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace orvo
