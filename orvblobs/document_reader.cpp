/*
 * Reads a file for storing in fixed pieces and accepts only a regular file. open records the size
 * and modification time, readPiece is called until allRead, and endsHere then checks that the file
 * neither grew nor was rewritten meanwhile.
 */
#include "document_reader.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace orvo::blobs {

namespace {

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool DocumentReader::open(const QString& path) {
    // Opened without blocking, so that a FIFO with no writer cannot hold the call, and refused
    // unless it is a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Clearing O_NONBLOCK makes later reads block normally. On any failure QFile never took the
    // descriptor, so it is closed here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, O_RDONLY) != 0 ||
        !m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    m_size = st.st_size;
    m_modified = st.st_mtim;
    m_read = 0;
    return true;
}

qint64 DocumentReader::readPiece(char* piece) {
    // With size 40000 and 32768 already read, wanted is 7232. Once everything is read it is 0, and
    // the piece returns 0.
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
    struct stat st {};
    return allRead() && m_file.read(&extra, 1) == 0 && fstat(m_file.handle(), &st) == 0 &&
           st.st_size == m_size && sameTime(st.st_mtim, m_modified);
}

} // namespace orvo::blobs
