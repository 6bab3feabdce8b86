/*
 * Shows two start-up messages. The file's native path and its cause, joined by a newline, become
 * the details under a catalog text. Message 64 asks Yes or No with No as the default. Message 65
 * reports the failure, and resource message 1 is used when no file is named.
 */
#include "startup_messages.h"

#include "message_box.h"

#include <QDir>

namespace orvo {

namespace {
QString fileAndCause(const QString& file, const QString& cause) {
    return QDir::toNativeSeparators(file) + '\n' + cause;
}
} // namespace

bool askSetAsideSettings(QWidget* parent, const QString& file, const QString& cause) {
    return catalogDetailBox(parent, 64, fileAndCause(file, cause), QMessageBox::Warning,
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void showStartupFailure(QWidget* parent, const QString& failedFile, const QString& error) {
    if (failedFile.isEmpty())
        OrvoMessageBox(parent, 1, QMessageBox::Critical);
    else
        catalogDetailBox(parent, 65, fileAndCause(failedFile, error), QMessageBox::Critical);
}

} // namespace orvo
