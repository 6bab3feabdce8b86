#pragma once

#include <QByteArray>
#include <QString>

namespace orvo::test {

// The whole content of a file; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes the content as the whole file, making its directory first; false when it cannot.
bool writeFile(const QString& path, const QByteArray& content);

} // namespace orvo::test
