// Transfers on an SQLite data source, through SQLite's own library on the data source's database
// file. A value leaves SQLite's SQL layer only whole, so a content kept whole in a column (stored
// by an earlier release) is read through the incremental blob interface instead, in pieces.
#include "blob_session.h"
#include "sqlite_lock_wait.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace orvo::blobs {

namespace {

// As long as the main program's connections wait for each other.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kRangeSize = 1024 * 1024;

class SqliteSession final : public BlobSession {
public:
    explicit SqliteSession(const QString& prefix) { m_prefix = prefix; }
    ~SqliteSession() override {
        if (m_db)
            sqlite3_close_v2(m_db); // rolls back an open transaction
    }

    bool open(const QString& file) {
        // An existing database only: a mistyped path must not leave a new empty file behind.
        m_path = QFile::encodeName(file);
        if (sqlite3_open_v2(m_path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            !waitForLocks(m_db, kBusyTimeoutMs) || ::stat(m_path.constData(), &m_opened) != 0)
            return false;
        if (m_prefix.isEmpty())
            return true;
        // The owner's tables live in a database file of their own, attached under the owner's
        // name as the main program attaches it. ATTACH would create a missing file.
        const QString ownerFile = sqliteOwnerFile(file, owner());
        if (!QFileInfo::exists(ownerFile))
            return false;
        const QByteArray ownerPath = QFile::encodeName(ownerFile);
        return run("ATTACH DATABASE ? AS " + owner(), {Param::text(ownerPath.constData())}, {});
    }

    // Taking the write lock at the start waits its turn; a deferred transaction would be refused
    // at once when another writer committed between its first read and its first write.
    bool beginWrite() override { return exec("BEGIN IMMEDIATE"); }
    // A read transaction sees one snapshot from its first read to its end.
    bool beginSnapshot() override { return exec("BEGIN"); }
    bool commit() override { return exec("COMMIT"); }

    bool run(const QString& sql, std::initializer_list<Param> params, const RowHandler& onRow) override {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
        bool ok = true;
        int number = 1;
        for (const Param& p : params) {
            int rc = SQLITE_OK;
            switch (p.kind) {
            case Param::Kind::Integer:
                rc = sqlite3_bind_int64(st, number, p.number);
                break;
            case Param::Kind::Text:
                rc = sqlite3_bind_text64(st, number, p.data, sqlite3_uint64(p.size), SQLITE_STATIC, SQLITE_UTF8);
                break;
            case Param::Kind::Bytes:
                rc = sqlite3_bind_blob64(st, number, p.data, sqlite3_uint64(p.size), SQLITE_STATIC);
                break;
            }
            ok = ok && rc == SQLITE_OK;
            ++number;
        }
        std::vector<Column> columns(static_cast<size_t>(sqlite3_column_count(st)));
        int stepped = SQLITE_DONE;
        while (ok && (stepped = sqlite3_step(st)) == SQLITE_ROW) {
            for (int i = 0; i < int(columns.size()); ++i)
                columns[size_t(i)] = column(st, i);
            ok = !onRow || onRow(columns.data(), int(columns.size()));
        }
        ok = ok && stepped == SQLITE_DONE;
        sqlite3_finalize(st);
        return ok;
    }

    bool copyWholeColumn(const DocumentRow& row, qint64 length, QIODevice& out) override {
        sqlite3_int64 rowid = 0;
        const bool found =
            run(QStringLiteral("SELECT rowid FROM %1%2 WHERE %3 = ?").arg(m_prefix, row.table, row.keyColumn),
                {row.key()}, [&](const Column* c, int) {
                    rowid = c[0].number;
                    return true;
                });
        sqlite3_blob* blob = nullptr;
        const QByteArray schema = m_prefix.isEmpty() ? QByteArray("main") : owner().toUtf8();
        if (!found ||
            sqlite3_blob_open(m_db, schema.constData(), row.table, "DOCUMENT", rowid, 0, &blob) != SQLITE_OK) {
            sqlite3_blob_close(blob);
            return false;
        }
        bool ok = sqlite3_blob_bytes(blob) == length;
        std::vector<char> piece(kRangeSize);
        for (qint64 offset = 0; ok && offset < length;) {
            const int n = int(std::min<qint64>(kRangeSize, length - offset));
            ok = sqlite3_blob_read(blob, piece.data(), n, int(offset)) == SQLITE_OK &&
                 out.write(piece.data(), n) == n;
            offset += n;
        }
        sqlite3_blob_close(blob);
        return ok;
    }

    // Also false once the path names another file than the one opened (a database restored from a
    // copy, say): the next call must not write into the one that is gone.
    bool reusable() const override {
        struct stat now {};
        return sqlite3_get_autocommit(m_db) != 0 && ::stat(m_path.constData(), &now) == 0 &&
               now.st_ino == m_opened.st_ino && now.st_dev == m_opened.st_dev;
    }

    // A large store went through the write-ahead log, which stays as large as the store until it
    // is cut back. Best effort: a reader of another connection may hold it, and nobody waits.
    void releaseSpace() override {
        waitForLocks(m_db, 0);
        const QByteArray schema = m_prefix.isEmpty() ? QByteArray("main") : owner().toUtf8();
        sqlite3_wal_checkpoint_v2(m_db, schema.constData(), SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        waitForLocks(m_db, kBusyTimeoutMs);
    }

private:
    QString owner() const { return m_prefix.chopped(1); }

    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    static Column column(sqlite3_stmt* st, int i) {
        Column c;
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            c.null = false;
            c.number = sqlite3_column_int64(st, i);
            break;
        default:
            c.null = false;
            c.data = static_cast<const char*>(sqlite3_column_blob(st, i));
            c.size = sqlite3_column_bytes(st, i);
            break;
        }
        return c;
    }

    sqlite3* m_db = nullptr;
    QByteArray m_path;
    struct stat m_opened {};
};

} // namespace

std::unique_ptr<BlobSession> openSqliteSession(const OdbcAlias& alias, const QString& prefix) {
    auto session = std::make_unique<SqliteSession>(prefix);
    return session->open(alias.database) ? std::move(session) : nullptr;
}

} // namespace orvo::blobs
