#pragma once

#include "odbc_aliases.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class QIODevice;

namespace orvo::blobs {

// The ODBC return codes that the four functions report.
inline constexpr int kSuccess = 0;
inline constexpr int kNoData = 100;
inline constexpr int kError = -1;

// The [DBASE] settings that every call reads afresh.
struct ConnectionSettings {
    QString dataSource;
    QString user;
    QString password;
    QString owner;

    static ConnectionSettings read();
};

// A parameter of a statement: a whole number, a NUL-terminated text or bytes. Texts and bytes are
// not copied: they must live until the statement ran.
struct Param {
    enum class Kind { Integer, Text, Bytes };
    Kind kind = Kind::Integer;
    qint64 number = 0;
    const char* data = nullptr;
    qint64 size = 0;

    static Param integer(qint64 value) { return {Kind::Integer, value, nullptr, 0}; }
    static Param text(const char* value);
    static Param bytes(const char* value, qint64 size) { return {Kind::Bytes, 0, value, size}; }
};

// A column of a result row: NULL, a whole number, or bytes (a text or a binary value).
struct Column {
    bool null = true;
    qint64 number = 0;
    const char* data = nullptr;
    qint64 size = 0;
};
// Takes one row; false stops the statement as failed.
using RowHandler = std::function<bool(const Column* columns, int count)>;

// The row a transfer reads or writes: a DOC_DEPOT row by its ID or a HISTORY row by its signature,
// with the table of its content's pieces.
struct DocumentRow {
    const char* table;       // without the owner prefix
    const char* keyColumn;   // DD_PAGEID or Signature
    const char* piecesTable; // without the owner prefix
    qint64 id = 0;
    const char* signature = nullptr; // set for a HISTORY row

    static DocumentRow depot(qint64 depotId) { return {"doc_depot", "DD_PAGEID", "doc_depot_pieces", depotId}; }
    static DocumentRow history(const char* signature) {
        return {"history", "Signature", "history_pieces", 0, signature};
    }
    Param key() const { return signature ? Param::text(signature) : Param::integer(id); }
};

// One connection of the database's own client library to the data source that the settings name,
// for one call. Statements are written with "?" for their parameters and run one at a time;
// results reach the caller row by row, never whole. The destructor rolls back an unfinished
// transaction and closes the connection.
class BlobSession {
public:
    virtual ~BlobSession() = default;

    // A transaction that takes the right to write at once, waiting for its turn.
    virtual bool beginWrite() = 0;
    // A transaction whose statements all see the database as it was at its first statement.
    virtual bool beginSnapshot() = 0;
    virtual bool commit() = 0;
    virtual bool run(const QString& sql, std::initializer_list<Param> params, const RowHandler& onRow = {}) = 0;
    // Copies `length` bytes of a content kept whole in the row's DOCUMENT column to the device, a
    // range at a time.
    virtual bool copyWholeColumn(const DocumentRow& row, qint64 length, QIODevice& out) = 0;
    // After a large store: gives back disk space that the store took only while it ran.
    virtual void releaseSpace() {}
    // True when the connection is sound and no transaction is open: the next call may use it.
    virtual bool reusable() const = 0;

    // The owner and a dot, or nothing, to put before every table name.
    const QString& prefix() const { return m_prefix; }
    // What the session is good for: its database, login and owner.
    const QByteArray& key() const { return m_key; }
    void setKey(const QByteArray& key) { m_key = key; }

protected:
    QString m_prefix;

private:
    QByteArray m_key;
};

// A session for one call on the data source of the settings: SQLite on its database file,
// PostgreSQL on its server. Null when the settings are invalid or the connection fails; nothing was
// touched then. A session that the previous call on the same database with the same login left
// idle is taken up again: a new connection costs a PostgreSQL server more than a small document's
// whole transfer.
std::unique_ptr<BlobSession> openSession(const ConnectionSettings& settings);
// Ends the call: keeps the session for the next call when it is reusable, else closes it.
void closeSession(std::unique_ptr<BlobSession> session);
std::unique_ptr<BlobSession> openSqliteSession(const OdbcAlias& alias, const QString& prefix);
std::unique_ptr<BlobSession> openPostgresqlSession(const OdbcAlias& alias, const ConnectionSettings& settings,
                                                   const QString& prefix);

} // namespace orvo::blobs
