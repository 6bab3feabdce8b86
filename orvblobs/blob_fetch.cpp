#include "blob_fetch.h"
#include "blob_transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace orvo::blobs {

namespace {

// One SQLGetData call's share, and one statement's share of the document. A driver holds a whole
// value in memory (psqlODBC twice, as hexadecimal text, and the server refuses to send a bytea of
// more than about 512 MB that way at all), so the document is asked for in ranges of this size.
constexpr SQLLEN kFetchPieceSize = 256 * 1024;
constexpr SQLINTEGER kRangeSize = 4 * 1024 * 1024;

SQLRETURN bindKey(SQLHSTMT st, SQLUSMALLINT number, DocumentRow& row, SQLLEN* length) {
    return row.signature ? bindText(st, number, row.signature, length) : bindInteger(st, number, &row.id);
}

// Writes the one column of the fetched row to the file in pieces; *written counts the bytes.
SQLRETURN copyColumn(SQLHSTMT st, QSaveFile& file, qint64* written) {
    std::vector<char> piece(kFetchPieceSize);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(st, 1, SQL_C_BINARY, piece.data(), kFetchPieceSize, &indicator);
        if (rc == SQL_NO_DATA)
            return SQL_SUCCESS; // all of it was read
        if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA)
            return SQL_SUCCEEDED(rc) ? SQL_ERROR : rc;
        // A truncated piece fills the buffer and the indicator tells what was left (or no total).
        const bool more =
            rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > kFetchPieceSize);
        const qint64 n = more ? kFetchPieceSize : indicator;
        if (file.write(piece.data(), n) != n)
            return SQL_ERROR;
        *written += n;
        if (!more)
            return SQL_SUCCESS;
    }
}

// The document's length: SQL_NO_DATA when the row does not exist; *length 0 for a NULL document.
SQLRETURN documentLength(BlobConnection& connection, DocumentRow& row, SQLINTEGER* length) {
    SQLHSTMT st = connection.statement();
    SQLLEN keyLength = 0, indicator = 0;
    SQLRETURN rc = prepare(st, QStringLiteral("SELECT OCTET_LENGTH(%1) FROM %2%3 WHERE %4 = ?")
                                   .arg(row.column, connection.prefix(), row.table, row.keyColumn));
    if (SQL_SUCCEEDED(rc))
        rc = bindKey(st, 1, row, &keyLength);
    if (SQL_SUCCEEDED(rc))
        rc = SQLExecute(st);
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(st);
    if (SQL_SUCCEEDED(rc))
        rc = SQLGetData(st, 1, SQL_C_SLONG, length, 0, &indicator);
    if (SQL_SUCCEEDED(rc) && indicator == SQL_NULL_DATA)
        *length = 0;
    connection.resetStatement();
    return rc;
}

// Reads the document range by range, all in one snapshot, so that a document replaced meanwhile
// never comes out mixed. The file appears under its name only when the whole document was
// written: a fetch that fails midway must not leave a cut document that the caller would take for
// the real one.
SQLRETURN fetchInRanges(BlobConnection& connection, DocumentRow& row, const char* path) {
    SQLRETURN rc = connection.beginSnapshot();
    if (!SQL_SUCCEEDED(rc))
        return rc;
    SQLINTEGER length = 0;
    rc = documentLength(connection, row, &length);
    if (!SQL_SUCCEEDED(rc))
        return rc; // SQL_NO_DATA: no such row
    if (length <= 0)
        return emptyTarget(path) ? rc : SQL_ERROR;

    QSaveFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly))
        return SQL_ERROR;
    SQLHSTMT st = connection.statement();
    SQLINTEGER from = 1, count = 0;
    SQLLEN keyLength = 0;
    rc = prepare(st, QStringLiteral("SELECT SUBSTRING(%1 FROM ? FOR ?) FROM %2%3 WHERE %4 = ?")
                         .arg(row.column, connection.prefix(), row.table, row.keyColumn));
    if (SQL_SUCCEEDED(rc))
        rc = bindInteger(st, 1, &from);
    if (SQL_SUCCEEDED(rc))
        rc = bindInteger(st, 2, &count);
    if (SQL_SUCCEEDED(rc))
        rc = bindKey(st, 3, row, &keyLength);
    qint64 written = 0;
    while (SQL_SUCCEEDED(rc) && written < length) {
        count = SQLINTEGER(std::min<qint64>(kRangeSize, length - written));
        const qint64 before = written;
        rc = SQLExecute(st);
        if (SQL_SUCCEEDED(rc))
            rc = SQLFetch(st);
        if (SQL_SUCCEEDED(rc))
            rc = copyColumn(st, file, &written);
        SQLFreeStmt(st, SQL_CLOSE);
        if (SQL_SUCCEEDED(rc) && written - before != count)
            rc = SQL_ERROR; // the driver gave more or less than the range
        from += count;
    }
    if (rc == SQL_NO_DATA)
        rc = SQL_ERROR; // the row went away between two ranges
    if (!SQL_SUCCEEDED(rc))
        return rc;
    const SQLRETURN committed = connection.commit();
    if (!SQL_SUCCEEDED(committed))
        return committed;
    return file.commit() ? rc : SQL_ERROR;
}

SQLRETURN fetch(BlobConnection& connection, DocumentRow& row, const char* path) {
    if (connection.dialect() == Dialect::Sqlite)
        return fetchFromSqliteFile(connection, row, path);
    return fetchInRanges(connection, row, path);
}

} // namespace

bool emptyTarget(const char* path) {
    const QString target = QFile::decodeName(path);
    if (!QFileInfo::exists(target))
        return true;
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && file.commit();
}

SQLRETURN fetchFromDepot(BlobConnection& connection, int depotId, const char* path) {
    DocumentRow row{"doc_depot", "DD_PAGEID", "DOCUMENT", depotId};
    return fetch(connection, row, path);
}

SQLRETURN fetchFromHistory(BlobConnection& connection, const char* signature, const char* path) {
    DocumentRow row{"history", "SIGNATURE", "DOCUMENT", 0, signature};
    return fetch(connection, row, path);
}

} // namespace orvo::blobs
