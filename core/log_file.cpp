/*
 * Redirects Qt's message handling so that each message is appended as a line of time, level,
 * category and text to PROGRAM.log in the log directory, then passed on to the handler installed
 * before it, or to stderr. installLogFile opens the file and installs logToFile, which reads the
 * file pointer and the previous handler from file-scope globals.
 */
#include "log_file.h"

#include "config_paths.h"
#include "workspace.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <cstdio>

namespace orvo {

namespace {
QFile* g_logFile = nullptr;
QMutex g_logMutex;
QtMessageHandler g_previous = nullptr;

void logToFile(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        // The lock keeps lines from threads logging at once from interleaving in the file.
        QMutexLocker lock(&g_logMutex);
        if (g_logFile) {
            static const char* const levels[] = {"debug", "warning", "critical", "fatal", "info"};
            const QString line =
                QStringLiteral("%1 %2 %3: %4\n")
                    .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                         QLatin1String(levels[type]), QLatin1String(context.category), message);
            g_logFile->write(line.toUtf8());
            g_logFile->flush();
        }
    }
    if (g_previous)
        g_previous(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

void installLogFile(const QString& programName) {
    // The log names documents, folders and users: owner-only, also a log an earlier release left open.
    makePrivateDir(paths::logDir());
    auto* f = new QFile(paths::logDir() + '/' + programName + ".log");
    if (!f->open(QIODevice::Append | QIODevice::Text)) {
        delete f;
        return;
    }
    restrictToOwner(f->fileName());
    g_logFile = f;
    // Installed only after g_logFile is set, so the first message handled already finds the file.
    g_previous = qInstallMessageHandler(logToFile);
}

} // namespace orvo
