#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

// Document archives: ordinary zip files holding one document each.
namespace zip {

// How an entry is kept: deflated, or stored as it is for content that is compressed already
// (deflating a JPEG or a fax page again costs time and gains nothing).
enum class Method { Deflate, Store };

// Packs one file into a new archive (replacing any file of that name), under its file name.
// False with *error when the file cannot be read or the archive written.
bool packFile(const QString& file, const QString& archive, QString* error = nullptr,
              Method method = Method::Deflate);

// Packs content held in memory as the one entry `entryName` into a new archive file (replacing
// any file of that name).
bool packBytes(const QByteArray& content, const QString& entryName, const QString& archive, Method method,
               QString* error = nullptr);

// The same archive made in memory; empty with *error when it cannot be made.
QByteArray packBytesInMemory(const QByteArray& content, const QString& entryName, Method method,
                             QString* error = nullptr);

// Names of the archive's entries in the order they are stored; empty when it cannot be read.
QStringList listEntries(const QString& archive, QString* error = nullptr);

// Extracts every file entry into `directory` under its bare file name (any directory part of an
// entry name is dropped, so nothing is written outside `directory`). Returns the written paths in
// entry order; an entry that cannot be written ends the extraction with *error set.
QStringList extractAll(const QString& archive, const QString& directory, QString* error = nullptr);

// The file name an entry is extracted to: the part after the last "/" or "\".
QString bareEntryName(const QString& entry);

} // namespace zip
} // namespace orvo
