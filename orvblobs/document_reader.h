#pragma once

#include <QFile>
#include <sys/stat.h>

namespace orvo::blobs {

// Reads a local file for storing, piece by piece, so that no document is ever held whole. Only a
// regular file is read: a FIFO or a device would block or never end. The size and modification
// time are taken when the file is opened; a file that changes while it is read is an error rather
// than a silently cut, grown or mixed document.
class DocumentReader {
public:
    static constexpr qint64 kPieceSize = 16384;

    bool open(const QString& path);
    qint64 size() const { return m_size; }

    // Reads the next piece into `piece` (kPieceSize bytes): a full piece, fewer bytes for the last
    // one, 0 once size() bytes were read. -1 on a read error or when the file ends early.
    qint64 readPiece(char* piece);
    bool allRead() const { return m_read == m_size; }
    // After the last piece: true when the file holds nothing beyond the size it had when opened
    // and was not written to while it was read.
    bool endsHere();

private:
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_read = 0;
    struct timespec m_modified {};
};

} // namespace orvo::blobs
