#include "desktop_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDesktopOpen, "orvo.viewer.desktop")

namespace orvo {

bool openWithDesktop(const QString& path, QObject* context, std::function<void(bool opened)> answered) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
        QTimer::singleShot(0, context, [answered, opened] { answered(opened); });
        return true;
    }
    // Not a child of the window: closing the window must not stop an application that is open.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({fi.absoluteFilePath()});
    // The application may run on after this program: it must not hold pipes back to it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto answer = [answered, name = fi.fileName()](bool opened, const QString& why) {
        if (!opened)
            qCWarning(lcDesktopOpen).noquote() << name << why;
        answered(opened);
    };
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::finished, context, [answer](int code, QProcess::ExitStatus status) {
        // The opener ends with 0 once an application has taken the file.
        answer(status == QProcess::NormalExit && code == 0,
               QStringLiteral("no application opened it (xdg-open ended with %1)").arg(code));
    });
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [process, answer](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                             answer(false, process->errorString());
                         }
                     });
    process->start();
    return true;
}

bool openFolderWithDesktop(const QString& directory) {
    const QFileInfo fi(directory);
    if (directory.isEmpty() || !fi.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

} // namespace orvo
