#include "blob_transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace orvo::blobs {

namespace {

constexpr SQLLEN kFetchPieceSize = 256 * 1024;

// An empty or NULL document creates no file, but a file already at the target must not keep
// content that is not the document's: it is emptied.
bool emptyTarget(const char* path) {
    const QString target = QFile::decodeName(path);
    if (!QFileInfo::exists(target))
        return true;
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && file.commit();
}

// Reads the one column of the selected row in pieces straight into the file. The file appears
// under its name only when the whole document was written: a fetch that fails midway must not
// leave a cut document that the caller would take for the real one.
SQLRETURN fetchDocument(SQLHSTMT st, const char* path) {
    SQLRETURN rc = SQLExecute(st);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    rc = SQLFetch(st);
    if (!SQL_SUCCEEDED(rc))
        return rc; // SQL_NO_DATA: no such row

    std::vector<char> piece(kFetchPieceSize);
    SQLLEN indicator = 0;
    rc = SQLGetData(st, 1, SQL_C_BINARY, piece.data(), kFetchPieceSize, &indicator);
    if (rc == SQL_NO_DATA)
        rc = SQL_SUCCESS; // an empty document
    if (!SQL_SUCCEEDED(rc))
        return rc;
    if (indicator == SQL_NULL_DATA || indicator == 0)
        return emptyTarget(path) ? rc : SQL_ERROR;

    QSaveFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly)) {
        SQLCancel(st);
        return SQL_ERROR;
    }
    for (;;) {
        // A truncated piece fills the buffer and the indicator tells what was left (or no total).
        const bool more =
            rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > kFetchPieceSize);
        const qint64 n = more ? kFetchPieceSize : indicator;
        if (file.write(piece.data(), n) != n) {
            SQLCancel(st);
            return SQL_ERROR;
        }
        if (!more)
            break;
        rc = SQLGetData(st, 1, SQL_C_BINARY, piece.data(), kFetchPieceSize, &indicator);
        if (!SQL_SUCCEEDED(rc)) {
            SQLCancel(st);
            return rc == SQL_NO_DATA ? SQL_ERROR : rc; // the driver promised more than it gave
        }
    }
    return file.commit() ? rc : SQL_ERROR;
}

} // namespace

SQLRETURN fetchFromDepot(BlobConnection& connection, int depotId, const char* path) {
    SQLHSTMT st = connection.statement();
    SQLINTEGER id = depotId;
    SQLRETURN rc = prepare(
        st, QStringLiteral("SELECT DOCUMENT FROM %1doc_depot WHERE DD_PAGEID = ?").arg(connection.prefix()));
    if (SQL_SUCCEEDED(rc))
        rc = bindInteger(st, 1, &id);
    return SQL_SUCCEEDED(rc) ? fetchDocument(st, path) : rc;
}

SQLRETURN fetchFromHistory(BlobConnection& connection, const char* signature, const char* path) {
    SQLHSTMT st = connection.statement();
    SQLLEN signatureLength = 0;
    SQLRETURN rc = prepare(
        st, QStringLiteral("SELECT DOCUMENT FROM %1history WHERE SIGNATURE = ?").arg(connection.prefix()));
    if (SQL_SUCCEEDED(rc))
        rc = bindText(st, 1, signature, &signatureLength);
    return SQL_SUCCEEDED(rc) ? fetchDocument(st, path) : rc;
}

} // namespace orvo::blobs
