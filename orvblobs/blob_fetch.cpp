#include "blob_transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

namespace orvo::blobs {

namespace {

// The file a fetch writes: a new file beside the target, put in its place only once the whole
// document was written, and removed when the fetch fails. Unlike QSaveFile it does not wait for the
// bytes to reach the disk: a fetched document is a working copy, and that wait was most of a
// fetch's time.
class FetchTarget {
public:
    explicit FetchTarget(const char* path) : m_target(QFile::decodeName(path)) {}
    ~FetchTarget() {
        if (!m_placed && !m_file.fileName().isEmpty()) {
            m_file.close();
            m_file.remove();
        }
    }
    bool open() {
        for (int attempt = 0; attempt < 8; ++attempt) {
            // As short a suffix as QSaveFile's: a target name near the limit still has a part file.
            m_file.setFileName(m_target + QStringLiteral(".%1").arg(QRandomGenerator::system()->bounded(0x1000000),
                                                                    6, 16, QLatin1Char('0')));
            if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return true;
            if (QFileInfo::exists(m_file.fileName()))
                continue; // taken: another name
            m_file.setFileName({});
            return false;
        }
        m_file.setFileName({});
        return false;
    }
    QIODevice& device() { return m_file; }
    bool place() {
        m_file.close();
        m_placed = m_file.error() == QFileDevice::NoError &&
                   std::rename(QFile::encodeName(m_file.fileName()).constData(),
                               QFile::encodeName(m_target).constData()) == 0;
        return m_placed;
    }

private:
    QString m_target;
    QFile m_file;
    bool m_placed = false;
};

// An empty or NULL document creates no file, but a file already at the target must not keep
// content that is not the document's: it is replaced by an empty one. False when that fails.
bool emptyTarget(const char* path) {
    if (!QFileInfo::exists(QFile::decodeName(path)))
        return true;
    FetchTarget empty(path);
    return empty.open() && empty.place();
}

// Writes the pieces of the row's content to the file in order; false unless they add up to size.
bool copyPieces(BlobSession& session, const DocumentRow& row, qint64 size, QIODevice& out) {
    qint64 written = 0, expected = 0;
    const bool ok = session.run(QStringLiteral("SELECT PIECE, DATA FROM %1%2 WHERE %3 = ? ORDER BY PIECE")
                                    .arg(session.prefix(), row.piecesTable, row.keyColumn),
                                {row.key()}, [&](const Column* c, int) {
                                    if (c[0].number != expected++ || c[1].null || written + c[1].size > size)
                                        return false; // a piece missing, or more than the content
                                    written += c[1].size;
                                    return out.write(c[1].data, c[1].size) == c[1].size;
                                });
    return ok && written == size;
}

// Reads the document within one snapshot, so that a document replaced meanwhile never comes out
// mixed. The file appears under its name only when the whole document was written: a fetch that
// fails midway, a lost connection among them, leaves no cut document that the caller would take
// for the real one.
int fetch(BlobSession& session, const DocumentRow& row, const char* path) {
    if (!session.beginSnapshot())
        return kError;
    bool found = false, inPieces = false;
    qint64 size = 0;
    // Rows stored before documents went into pieces keep theirs whole in DOCUMENT.
    if (!session.run(QStringLiteral("SELECT CONTENT_SIZE, length(DOCUMENT) FROM %1%2 WHERE %3 = ?")
                         .arg(session.prefix(), row.table, row.keyColumn),
                     {row.key()}, [&](const Column* c, int) {
                         found = true;
                         inPieces = !c[0].null;
                         size = inPieces ? c[0].number : c[1].number;
                         return true;
                     }))
        return kError;
    if (!found || size <= 0) {
        if (!session.commit())
            return kError;
        if (!found)
            return kNoData;
        return emptyTarget(path) ? kSuccess : kError;
    }

    FetchTarget file(path);
    if (!file.open())
        return kError;
    const bool copied = inPieces ? copyPieces(session, row, size, file.device())
                                 : session.copyWholeColumn(row, size, file.device());
    return copied && session.commit() && file.place() ? kSuccess : kError;
}

} // namespace

int fetchFromDepot(BlobSession& session, int depotId, const char* path) {
    return fetch(session, DocumentRow::depot(depotId), path);
}

int fetchFromHistory(BlobSession& session, const char* signature, const char* path) {
    return fetch(session, DocumentRow::history(signature), path);
}

} // namespace orvo::blobs
