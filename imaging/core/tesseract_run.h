#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvo {

// The `tesseract` program found on the PATH; empty when it is not installed.
QString tesseractProgram();

// Runs the tesseract program on one page: the page is written as a PNG file into `workDir` (the
// system's temporary directory when empty), removed again afterwards, and the program is started
// as "<file> stdout `args`" behind the user's own work, on one thread, within 2 GiB of memory and
// `timeLimitMs`. Returns what it printed on stdout. When it cannot run, fails or runs out of time:
// nothing, with *error saying so in the words of `what` ("OCR", "orientation detection") and
// *programError holding what the program said on stderr when it exited with a failure.
std::optional<QString> runTesseract(const QImage& page, const QStringList& args, const QString& workDir,
                                    int timeLimitMs, const QString& what, QString* error,
                                    QString* programError = nullptr);

// The page written as a PNG file into `workDir` (the system's temporary directory when empty) for
// the program to read, removed with the returned object; nothing, with *error, when it cannot be.
std::unique_ptr<QTemporaryFile> tesseractPageFile(const QImage& page, const QString& workDir, const QString& what,
                                                  QString* error);

// Runs the tesseract program with `args` under the same limits, for `timeLimitMs` at most; `cancel`
// (may be null) stops it early, and `errorLine` (may be empty) hears each line it prints on stderr
// while it runs. Returns what it printed on stdout; nothing with *error as runTesseract says, or
// "cancelled" when `cancel` was set.
std::optional<QByteArray> runTesseractProgram(const QStringList& args, int timeLimitMs, const QString& what,
                                              const std::atomic<bool>* cancel,
                                              const std::function<void(const QString&)>& errorLine,
                                              QString* error, QString* programError = nullptr);

} // namespace orvo
