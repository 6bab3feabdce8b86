/*
 * Reads or replaces whole files for tests.
 */
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvo::test {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    // Each step runs only if the one before succeeded: the parent directory is made, the file
    // truncated, all bytes written and flushed, and a short write gives false.
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size() &&
           f.flush();
}

} // namespace orvo::test
