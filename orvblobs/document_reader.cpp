#include "document_reader.h"

#include <algorithm>

namespace orvo::blobs {

bool DocumentReader::open(const QString& path) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_size = m_file.size();
    m_read = 0;
    return true;
}

qint64 DocumentReader::readPiece(char* piece) {
    const qint64 wanted = std::min(kPieceSize, m_size - m_read);
    qint64 got = 0;
    while (got < wanted) {
        const qint64 n = m_file.read(piece + got, wanted - got);
        if (n <= 0)
            return -1;
        got += n;
    }
    m_read += got;
    return got;
}

bool DocumentReader::endsHere() {
    char extra;
    return allRead() && m_file.read(&extra, 1) == 0;
}

} // namespace orvo::blobs
