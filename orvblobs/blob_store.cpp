#include "blob_transfer.h"
#include "document_reader.h"

#include <algorithm>

namespace orvo::blobs {

namespace {

// Runs a prepared statement whose parameter `number` is the document, passed at execution in pieces
// of DocumentReader::kPieceSize bytes. The parameter is declared VARBINARY: psqlODBC maps a long
// binary parameter to a large object when ByteaAsLongVarBinary is off, whereas VARBINARY always
// goes to the bytea column as bytes.
SQLRETURN executeStreaming(SQLHSTMT st, SQLUSMALLINT number, DocumentReader& document) {
    // SQLite's driver accepts a document in several pieces only when told its length beforehand.
    SQLLEN lengthAtExecution = SQL_LEN_DATA_AT_EXEC(document.size());
    SQLRETURN rc =
        SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                         SQLULEN(std::max<qint64>(document.size(), 1)), 0, &document, 0, &lengthAtExecution);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    rc = SQLExecute(st);
    if (rc != SQL_NEED_DATA)
        return SQL_SUCCEEDED(rc) ? SQL_ERROR : rc; // the document was never asked for
    SQLPOINTER token = nullptr;
    rc = SQLParamData(st, &token);
    if (rc != SQL_NEED_DATA || token != &document) {
        SQLCancel(st);
        return SQL_SUCCEEDED(rc) ? SQL_ERROR : rc;
    }
    // An empty file is passed as one empty piece: the driver manager wants at least one.
    char piece[DocumentReader::kPieceSize];
    do {
        const qint64 n = document.readPiece(piece);
        if (n < 0) {
            SQLCancel(st);
            return SQL_ERROR;
        }
        rc = SQLPutData(st, piece, SQLLEN(n));
        if (!SQL_SUCCEEDED(rc)) {
            SQLCancel(st);
            return rc;
        }
    } while (!document.allRead());
    if (!document.endsHere()) {
        SQLCancel(st);
        return SQL_ERROR;
    }
    return SQLParamData(st, &token);
}

// The whole store is one transaction: when any step fails the tables stay as they were, so a
// replaced document is never lost and no row without its content is left behind.
template <typename Statements>
SQLRETURN storeInTransaction(BlobConnection& connection, const char* path, Statements statements) {
    DocumentReader document;
    if (!document.open(QFile::decodeName(path)))
        return SQL_ERROR;
    SQLRETURN rc = connection.beginTransaction();
    if (!SQL_SUCCEEDED(rc))
        return rc;
    rc = statements(document);
    if (!SQL_SUCCEEDED(rc))
        return rc; // the connection rolls back
    const SQLRETURN committed = connection.commit();
    return SQL_SUCCEEDED(committed) ? rc : committed;
}

} // namespace

SQLRETURN storeInDepot(BlobConnection& connection, int depotId, const char* path) {
    return storeInTransaction(connection, path, [&](DocumentReader& document) {
        SQLHSTMT st = connection.statement();
        SQLINTEGER id = depotId;
        SQLRETURN rc = prepare(
            st, QStringLiteral("DELETE FROM %1doc_depot WHERE DD_PAGEID = ?").arg(connection.prefix()));
        if (SQL_SUCCEEDED(rc))
            rc = bindInteger(st, 1, &id);
        if (SQL_SUCCEEDED(rc))
            rc = SQLExecute(st);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) // no row to replace is fine
            return rc;
        connection.resetStatement();
        // The new row carries the moment it was stored, in the database's clock, until the caller
        // completes it: a row left incomplete by a crash can then be told from a store in progress.
        rc = prepare(st, QStringLiteral("INSERT INTO %1doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME, DOCUMENT) "
                                        "VALUES (?, 1, CURRENT_TIMESTAMP, ?)")
                             .arg(connection.prefix()));
        if (SQL_SUCCEEDED(rc))
            rc = bindInteger(st, 1, &id);
        return SQL_SUCCEEDED(rc) ? executeStreaming(st, 2, document) : rc;
    });
}

SQLRETURN storeInHistory(BlobConnection& connection, int documentId, const char* signature,
                         const char* path) {
    return storeInTransaction(connection, path, [&](DocumentReader& document) {
        SQLHSTMT st = connection.statement();
        SQLINTEGER id = documentId;
        SQLLEN signatureLength = 0;
        SQLRETURN rc =
            prepare(st, QStringLiteral("INSERT INTO %1history (SIGNATURE, DOCID, DOCUMENT) VALUES (?, ?, ?)")
                            .arg(connection.prefix()));
        if (SQL_SUCCEEDED(rc))
            rc = bindText(st, 1, signature, &signatureLength);
        if (SQL_SUCCEEDED(rc))
            rc = bindInteger(st, 2, &id);
        return SQL_SUCCEEDED(rc) ? executeStreaming(st, 3, document) : rc;
    });
}

} // namespace orvo::blobs
