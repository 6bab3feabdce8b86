// SQLite's SQL layer, and with it its ODBC driver, produce a value only whole: a 512 MB document
// would sit in memory two or three times over. Its incremental blob interface reads a stored value
// in pieces, so fetches from SQLite open the data source's database file directly and read the
// document through it.
#include "blob_fetch.h"

#include "odbc_aliases.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sqlite3.h>
#include <vector>

namespace orvo::blobs {

namespace {

constexpr int kPieceSize = 256 * 1024;
// As long as the ODBC connection waits for other connections of the same database.
constexpr int kBusyTimeoutMs = 10000;

// One connection to the database file; closed with everything it holds.
class SqliteFile {
public:
    ~SqliteFile() {
        if (m_statement)
            sqlite3_finalize(m_statement);
        if (m_db)
            sqlite3_close_v2(m_db); // ends the read transaction, if one is open
    }
    bool open(const QString& file) {
        // An existing database only: a mistyped path must not leave a new empty file behind.
        return sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) ==
                   SQLITE_OK &&
               sqlite3_busy_timeout(m_db, kBusyTimeoutMs) == SQLITE_OK;
    }
    bool exec(const QByteArray& sql) {
        return sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool prepare(const QByteArray& sql) {
        return sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_statement, nullptr) == SQLITE_OK;
    }
    sqlite3* db() const { return m_db; }
    sqlite3_stmt* statement() const { return m_statement; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// Copies the blob to the file in pieces; false on any failure.
bool copyBlob(sqlite3_blob* blob, QSaveFile& file) {
    const int size = sqlite3_blob_bytes(blob);
    std::vector<char> piece(kPieceSize);
    for (int offset = 0; offset < size;) {
        const int n = std::min(kPieceSize, size - offset);
        if (sqlite3_blob_read(blob, piece.data(), n, offset) != SQLITE_OK || file.write(piece.data(), n) != n)
            return false;
        offset += n;
    }
    return true;
}

} // namespace

SQLRETURN fetchFromSqliteFile(const BlobConnection& connection, const DocumentRow& row, const char* path) {
    SqliteFile sqlite;
    if (!sqlite.open(connection.databaseFile()))
        return SQL_ERROR;
    // The owner's tables live in a file of their own, attached under the owner's name as the ODBC
    // connection attached it.
    const QString owner = connection.prefix().chopped(connection.prefix().isEmpty() ? 0 : 1);
    if (!owner.isEmpty()) {
        const QString ownerFile = sqliteOwnerFile(connection.databaseFile(), owner);
        char* quoted = sqlite3_mprintf("ATTACH DATABASE %Q AS %s", QFile::encodeName(ownerFile).constData(),
                                       owner.toUtf8().constData());
        const bool attached = QFileInfo::exists(ownerFile) && sqlite.exec(quoted);
        sqlite3_free(quoted);
        if (!attached)
            return SQL_ERROR;
    }
    // One read transaction: the row found and the blob read are the same version of the document.
    const QByteArray table = (connection.prefix() + row.table).toUtf8();
    if (!sqlite.exec("BEGIN") || !sqlite.prepare("SELECT rowid, length(" + QByteArray(row.column) +
                                                 ") FROM " + table + " WHERE " + row.keyColumn + " = ?"))
        return SQL_ERROR;
    sqlite3_stmt* st = sqlite.statement();
    if ((row.signature ? sqlite3_bind_text(st, 1, row.signature, -1, SQLITE_STATIC)
                       : sqlite3_bind_int(st, 1, row.id)) != SQLITE_OK)
        return SQL_ERROR;
    const int stepped = sqlite3_step(st);
    if (stepped == SQLITE_DONE)
        return SQL_NO_DATA;
    if (stepped != SQLITE_ROW)
        return SQL_ERROR;
    const sqlite3_int64 rowid = sqlite3_column_int64(st, 0);
    if (sqlite3_column_int64(st, 1) <= 0) // NULL or empty
        return emptyTarget(path) ? SQL_SUCCESS : SQL_ERROR;

    sqlite3_blob* blob = nullptr;
    const QByteArray schema = owner.isEmpty() ? QByteArray("main") : owner.toUtf8();
    if (sqlite3_blob_open(sqlite.db(), schema.constData(), row.table, row.column, rowid, 0, &blob) !=
        SQLITE_OK) {
        sqlite3_blob_close(blob);
        return SQL_ERROR;
    }
    QSaveFile file(QFile::decodeName(path));
    const bool copied = file.open(QIODevice::WriteOnly) && copyBlob(blob, file);
    sqlite3_blob_close(blob);
    return copied && file.commit() ? SQL_SUCCESS : SQL_ERROR;
}

} // namespace orvo::blobs
