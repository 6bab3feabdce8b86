#include "blob_transfer.h"
#include "document_reader.h"

#include <vector>

namespace orvo::blobs {

namespace {

// A store past this size gives back the space it took only while it ran.
constexpr qint64 kLargeStore = 64 * kStoredPieceSize;

// Writes the document into the pieces table of the row, piece after piece. The file is read in
// DocumentReader's small pieces; no more than one stored piece is held at a time.
bool storePieces(BlobSession& session, const DocumentRow& row, DocumentReader& document) {
    const QString sql = QStringLiteral("INSERT INTO %1%2 (%3, PIECE, DATA) VALUES (?, ?, ?)")
                            .arg(session.prefix(), row.piecesTable, row.keyColumn);
    std::vector<char> piece(static_cast<size_t>(kStoredPieceSize));
    for (qint64 number = 0; !document.allRead(); ++number) {
        qint64 filled = 0;
        while (filled < kStoredPieceSize && !document.allRead()) {
            const qint64 n = document.readPiece(piece.data() + filled);
            if (n < 0)
                return false;
            filled += n;
        }
        if (!session.run(sql, {row.key(), Param::integer(number), Param::bytes(piece.data(), filled)}))
            return false;
    }
    return document.endsHere();
}

// The whole store is one transaction: when any step fails, or the program is killed midway, the
// tables stay as they were, so a replaced document is never lost and no row with part of its
// content is ever seen.
template <typename AddRow>
int storeInTransaction(BlobSession& session, const DocumentRow& row, const char* path, AddRow addRow) {
    DocumentReader document;
    if (!document.open(QFile::decodeName(path)) || !session.beginWrite())
        return kError;
    if (!addRow(document.size()) || !storePieces(session, row, document) || !session.commit())
        return kError; // the session rolls back
    if (document.size() > kLargeStore)
        session.releaseSpace();
    return kSuccess;
}

} // namespace

int storeInDepot(BlobSession& session, int depotId, const char* path) {
    const DocumentRow row = DocumentRow::depot(depotId);
    return storeInTransaction(session, row, path, [&](qint64 size) {
        // The old row goes with its pieces; no row to replace is fine. The new row carries the
        // moment it was stored, in the database's clock, until the caller completes it: a row
        // left incomplete by a crash can then be told from a store in progress.
        return session.run(QStringLiteral("DELETE FROM %1doc_depot WHERE DD_PAGEID = ?").arg(session.prefix()),
                           {row.key()}) &&
               session.run(QStringLiteral("INSERT INTO %1doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME, CONTENT_SIZE) "
                                          "VALUES (?, 1, CURRENT_TIMESTAMP, ?)")
                               .arg(session.prefix()),
                           {row.key(), Param::integer(size)});
    });
}

int storeInHistory(BlobSession& session, int documentId, const char* signature, const char* path) {
    const DocumentRow row = DocumentRow::history(signature);
    return storeInTransaction(session, row, path, [&](qint64 size) {
        return session.run(
            QStringLiteral("INSERT INTO %1history (Signature, DOCID, CONTENT_SIZE) VALUES (?, ?, ?)")
                .arg(session.prefix()),
            {row.key(), Param::integer(documentId), Param::integer(size)});
    });
}

} // namespace orvo::blobs
