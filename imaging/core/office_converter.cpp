/*
 * Runs LibreOffice as a child process to turn a document into a PDF, either in the background
 * through start and finish (driven by QProcess signals and a single-shot timer) or on the calling
 * thread in convertNow, which polls. Each run writes into a fresh temporary directory; only a
 * non-empty PDF from a clean exit is renamed to its final name, and the directory is then removed.
 * In the background path, m_process, m_running and m_workDir describe the one running conversion,
 * and m_waiting holds one later request that finish hands back to convert. Children get a process
 * group of their own, so a kill of the negated id also ends LibreOffice's helpers.
 */
#include "office_converter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOffice, "orvo.viewer.office")

namespace orvo {

OfficeConverter::OfficeConverter(QObject* parent) : QObject(parent) {
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Fires only when the process outlives m_timeLimitMs; finish stops the timer when the process
    // ends first, and its null check makes a late second call do nothing.
    connect(m_timer, &QTimer::timeout, this, [this] { finish(true); });
}

OfficeConverter::~OfficeConverter() {
    if (m_process) {
        // Disconnecting first keeps finish from running when the killed process reports its end;
        // the work directory is removed here because finish will not run for this process.
        m_process->disconnect(this);
        killProcessGroup();
        m_process->waitForFinished(3000);
        QDir(m_workDir).removeRecursively();
    }
}

void OfficeConverter::setDirectories(const QString& pdfDir, const QString& profileDir) {
    m_pdfDir = pdfDir;
    m_profileDir = profileDir;
}

QString OfficeConverter::libreOffice() {
    // The first name found on the PATH wins, soffice before libreoffice.
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString OfficeConverter::pdfPathFor(const QString& document) const {
    const QFileInfo fi(document);
    // Path, size in bytes and modification time in milliseconds are joined, so an edited or
    // replaced document hashes differently and its old PDF is no longer found; that old PDF stays
    // on disk.
    const QByteArray key = fi.absoluteFilePath().toUtf8() + '\n' + QByteArray::number(fi.size()) + '\n' +
                           QByteArray::number(fi.lastModified().toMSecsSinceEpoch());
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    // Only 16 hex digits of the SHA-1 are kept; completeBaseName drops only the last suffix, so
    // "a.b.docx" becomes "a.b-" followed by the 16 digits and ".pdf".
    return QDir(m_pdfDir).filePath(fi.completeBaseName() + u'-' + hash + QStringLiteral(".pdf"));
}

QString OfficeConverter::cachedPdf(const QString& document) const {
    const QString pdf = pdfPathFor(document);
    // A missing file reports size 0 here, so missing and empty PDFs both count as not converted.
    return QFileInfo(pdf).size() > 0 ? pdf : QString();
}

void OfficeConverter::convert(const QString& document) {
    // A cached PDF is announced before convert returns, so receivers must be connected first.
    if (const QString pdf = cachedPdf(document); !pdf.isEmpty()) {
        Q_EMIT converted(document, pdf);
        return;
    }
    if (m_process) {
        // The running conversion finishes into the cache; only the newest wish waits behind it.
        if (document != m_running)
            m_waiting = document;
        return;
    }
    start(document);
}

QStringList OfficeConverter::arguments(const QString& profileDir, const QString& outDir,
                                       const QString& document) {
    // The private profile is given as a percent-encoded file URL, so a directory with spaces or
    // other special characters still works.
    return {QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
            QStringLiteral("--nologo"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
            QStringLiteral("-env:UserInstallation=") +
                QUrl::fromLocalFile(profileDir).toString(QUrl::FullyEncoded),
            QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir,
            // An absolute path never starts with "-", so a document's name cannot pose as an option.
            QFileInfo(document).absoluteFilePath()};
}

bool OfficeConverter::convertNow(const QString& document, const QString& pdf, const QString& profileDir,
                                 int timeLimitMs, const std::atomic<bool>* cancel, QString* error) {
    const QString program = libreOffice();
    const QString name = QFileInfo(document).fileName();
    if (program.isEmpty()) {
        *error = tr("LibreOffice is not installed, so %1 cannot be converted.").arg(name);
        return false;
    }
    // The directory sits beside the target with a hidden name and is removed with its contents
    // when `work` goes out of scope, on every return below.
    QTemporaryDir work(QFileInfo(pdf).absolutePath() + QStringLiteral("/.convert-XXXXXX"));
    if (!work.isValid() || !QDir().mkpath(profileDir)) {
        *error = tr("No working directory for the conversion in %1").arg(QFileInfo(pdf).absolutePath());
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(profileDir, work.path(), document));
    // Runs in the child before LibreOffice starts: setpgid(0, 0) makes it leader of a new group
    // whose id is its pid, which is what kill(-pid) relies on.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    // Waiting in 100 ms slices checks the cancel flag and the time limit about ten times a second;
    // a process that never started leaves the loop at once and fails below for lack of a PDF.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(100)) {
        if ((cancel && cancel->load()) || clock.elapsed() > timeLimitMs) {
            // LibreOffice starts helper processes: the whole group goes.
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.waitForFinished(3000);
            stopped = true;
            break;
        }
    }
    if (stopped) {
        *error = cancel && cancel->load()
                     ? QStringLiteral("cancelled")
                     : tr("LibreOffice took longer than %1 seconds to convert %2 and was stopped.")
                           .arg(timeLimitMs / 1000)
                           .arg(name);
        return false;
    }
    // LibreOffice names its output itself, so the first PDF in the fresh directory is taken.
    const QFileInfoList pdfs = QDir(work.path()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || pdfs.isEmpty() ||
        pdfs.first().size() == 0) {
        qCWarning(lcOffice).noquote()
            << "conversion failed:" << document << QString::fromLocal8Bit(process.readAll()).trimmed();
        *error = tr("LibreOffice could not convert %1.").arg(name);
        return false;
    }
    // The old file goes first because QFile::rename does not overwrite an existing target.
    QFile::remove(pdf);
    if (!QFile::rename(pdfs.first().absoluteFilePath(), pdf)) {
        *error = tr("LibreOffice could not convert %1.").arg(name);
        return false;
    }
    return true;
}

void OfficeConverter::start(const QString& document) {
    const QString program = libreOffice();
    if (program.isEmpty()) {
        Q_EMIT failed(document, tr("LibreOffice is not installed, so office documents cannot be shown here. "
                                   "\"Edit Files\" opens the document in the desktop's application."));
        return;
    }
    if (!QDir().mkpath(m_pdfDir) || !QDir().mkpath(m_profileDir)) {
        Q_EMIT failed(document, tr("The directories for the conversion cannot be made in %1").arg(m_pdfDir));
        return;
    }
    QTemporaryDir work(QDir(m_pdfDir).filePath(QStringLiteral("job-XXXXXX")));
    if (!work.isValid()) {
        Q_EMIT failed(document, tr("No working directory for the conversion in %1").arg(m_pdfDir));
        return;
    }
    // The QTemporaryDir object ends with start while LibreOffice still writes into it; finish or
    // the destructor removes the directory instead.
    work.setAutoRemove(false);
    m_workDir = work.path();
    m_running = document;
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments(m_profileDir, m_workDir, document));
    // LibreOffice starts helper processes; a group of their own lets a time-out end all of them.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::finished, this, [this] { finish(false); });
    // A process that fails to start never emits finished, so that case is caught here; other
    // errors are followed by finished.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finish(false);
    });
    qCInfo(lcOffice).noquote() << "converting" << document;
    m_timer->start(m_timeLimitMs);
    m_process->start();
}

void OfficeConverter::killProcessGroup() {
    if (m_process && m_process->processId() > 0)
        ::kill(-pid_t(m_process->processId()), SIGKILL);
}

void OfficeConverter::finish(bool timedOut) {
    if (!m_process)
        return;
    m_timer->stop();
    QProcess* process = m_process;
    // Clearing m_process first makes any later timer or signal call return at once, and lets
    // convert start the next conversion below.
    m_process = nullptr;
    process->disconnect(this);
    if (timedOut) {
        ::kill(-pid_t(process->processId()), SIGKILL);
        process->waitForFinished(3000);
    }
    const QString document = m_running;
    m_running.clear();
    const QFileInfoList pdfs = QDir(m_workDir).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    // A timed-out run never counts, even if it had written a PDF.
    const bool ok = !timedOut && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 &&
                    !pdfs.isEmpty() && pdfs.first().size() > 0;
    const QString output = QString::fromLocal8Bit(process->readAll()).trimmed();
    const QString startError =
        process->error() == QProcess::FailedToStart ? process->errorString() : QString();
    // deleteLater, because finish may be running inside a signal of this very process.
    process->deleteLater();
    QString target;
    if (ok) {
        target = pdfPathFor(document);
        QFile::remove(target);
        if (!QFile::rename(pdfs.first().absoluteFilePath(), target))
            target.clear();
    }
    // Removed on every outcome, including a failed rename that leaves the PDF inside.
    QDir(m_workDir).removeRecursively();
    m_workDir.clear();
    if (!target.isEmpty()) {
        Q_EMIT converted(document, target);
    } else if (timedOut) {
        Q_EMIT failed(document, tr("LibreOffice took longer than %1 seconds to convert %2 and was stopped.")
                                    .arg(m_timeLimitMs / 1000)
                                    .arg(QFileInfo(document).fileName()));
    } else {
        qCWarning(lcOffice).noquote() << "conversion failed:" << document << output << startError;
        Q_EMIT failed(document, tr("LibreOffice could not convert %1.").arg(QFileInfo(document).fileName()) +
                                    (startError.isEmpty() ? QString() : u' ' + startError));
    }
    // A receiver of converted or failed may already have started another conversion; the waiting
    // document then stays queued for that conversion's finish.
    if (!m_waiting.isEmpty() && !m_process) {
        const QString next = m_waiting;
        m_waiting.clear();
        convert(next);
    }
}

} // namespace orvo
