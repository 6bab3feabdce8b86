/*
 * Finds the tesseract program on the PATH and runs it as a child process that starts with 2 GiB of
 * address space, lowered priority and one OpenMP thread. runTesseract is the single-page path:
 * tesseractPageFile writes the page as a temporary PNG, and runTesseractProgram runs the program
 * on it and returns its stdout. runTesseractProgram polls the child every 100 ms to read stderr,
 * hear a cancel and enforce the time limit, then turns each way of ending into an error message.
 */
#include "tesseract_run.h"

#include "process_limits.h"

#include <QDir>
#include <QElapsedTimer>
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
    // The file object lives until return, so the PNG exists for the whole run and is removed
    // afterwards.
    const std::unique_ptr<QTemporaryFile> file = tesseractPageFile(page, workDir, what, error);
    if (!file)
        return std::nullopt;
    const std::optional<QByteArray> out =
        runTesseractProgram(QStringList{file->fileName(), QStringLiteral("stdout")} + args, timeLimitMs, what,
                            nullptr, {}, error, programError);
    if (!out)
        return std::nullopt;
    return QString::fromUtf8(*out);
}

std::unique_ptr<QTemporaryFile> tesseractPageFile(const QImage& page, const QString& workDir, const QString& what,
                                                  QString* error) {
    const QString dir = workDir.isEmpty() ? QDir::tempPath() : workDir;
    auto file = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/tesseract-XXXXXX.png"));
    // Flushed but still open, so the program reads the whole PNG while the file stays until the
    // returned object is destroyed.
    if (!file->open() || !page.save(file.get(), "PNG") || !file->flush()) {
        *error = QStringLiteral("the page could not be written for %1: %2").arg(what, file->errorString());
        return nullptr;
    }
    return file;
}

std::optional<QByteArray> runTesseractProgram(const QStringList& args, int timeLimitMs, const QString& what,
                                              const std::atomic<bool>* cancel,
                                              const std::function<void(const QString&)>& errorLine,
                                              QString* error, QString* programError) {
    const QString exe = tesseractProgram();
    if (exe.isEmpty()) {
        *error = QStringLiteral("%1 is not available: the tesseract program is not installed").arg(what);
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
    p.start(exe, args);
    QByteArray said, pending;
    // Every stderr chunk is kept in said for the failure message; with a callback, complete lines
    // are cut from pending and passed on trimmed, and a last line without a newline stays in
    // pending and is never passed.
    const auto takeErrors = [&] {
        const QByteArray chunk = p.readAllStandardError();
        said += chunk;
        if (!errorLine)
            return;
        pending += chunk;
        for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
            errorLine(QString::fromLocal8Bit(pending.left(nl)).trimmed());
            pending.remove(0, nl + 1);
        }
    };
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false, late = false;
    // Short waits, so that a cancel is heard and stderr is read as the program goes.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(100)) {
        takeErrors();
        cancelled = cancel && cancel->load();
        late = clock.elapsed() > timeLimitMs;
        if (cancelled || late) {
            p.kill();
            p.waitForFinished();
            break;
        }
    }
    takeErrors();
    // Cancel and time-out are tested before exitStatus because the kill makes the child end
    // abnormally, which would otherwise be reported as the memory message.
    if (cancelled) {
        *error = QStringLiteral("cancelled");
        return std::nullopt;
    }
    if (late) {
        *error = QStringLiteral("%1 of the page did not finish in time").arg(what);
        return std::nullopt;
    }
    if (p.error() == QProcess::FailedToStart) {
        *error = QStringLiteral("%1 could not start: %2").arg(what, p.errorString());
        return std::nullopt;
    }
    // The message names the limit: 2 GiB shifted right by 20 is 2048 MB.
    if (p.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("%1 of the page ended abnormally (the program may use at most %2 MB)")
                     .arg(what)
                     .arg(kMemoryLimitBytes >> 20);
        return std::nullopt;
    }
    // *error carries at most 400 characters of stderr; *programError, when given, gets the whole
    // text.
    if (p.exitCode() != 0) {
        const QString text = QString::fromLocal8Bit(said).trimmed();
        *error = QStringLiteral("%1 failed: %2").arg(what, text.left(400));
        if (programError)
            *programError = text;
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

} // namespace orvo
