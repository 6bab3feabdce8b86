// Transfers on a PostgreSQL data source, through libpq: documents travel as binary values, not as
// the hexadecimal text that an ODBC driver makes of them, and results arrive a row at a time.
#include "blob_session.h"

#include <QIODevice>
#include <QtEndian>
#include <libpq-fe.h>
#include <string.h> // explicit_bzero
#include <string>
#include <vector>

namespace orvo::blobs {

namespace {

// As the login time-out of the library has always been.
constexpr const char* kConnectTimeoutSeconds = "600";
// A content kept whole in a column is read in ranges of this many bytes.
constexpr qint64 kRangeSize = 4 * 1024 * 1024;
// Type identities of the columns read as numbers, and of bytea for binary parameters.
constexpr Oid kInt2 = 21, kInt4 = 23, kInt8 = 20, kBytea = 17;

// "?" to "$1", "$2", ...: the statements are this library's own and hold no literal "?".
QByteArray numberedParameters(const QString& sql) {
    QByteArray out;
    int n = 0;
    for (const char c : sql.toUtf8()) {
        if (c == '?')
            out += '$' + QByteArray::number(++n);
        else
            out += c;
    }
    return out;
}

class PgSession final : public BlobSession {
public:
    explicit PgSession(const QString& prefix) { m_prefix = prefix; }
    ~PgSession() override {
        if (m_conn)
            PQfinish(m_conn); // the server rolls back an open transaction
    }

    bool open(const OdbcAlias& alias, const ConnectionSettings& settings) {
        std::string host = alias.server.toStdString(), port = alias.port > 0 ? std::to_string(alias.port) : "",
                    dbname = alias.database.toStdString(), user = settings.user.toStdString(),
                    password = settings.password.toStdString();
        // Passed as separate values, never as one connection string: nothing in them can name
        // another server or database.
        const char* keys[] = {"host",     "port",           "dbname",   "user", "password",
                              "connect_timeout", "fallback_application_name", nullptr};
        const char* values[] = {host.c_str(), port.c_str(), dbname.c_str(), user.c_str(), password.c_str(),
                                kConnectTimeoutSeconds, "orvblobs", nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
        explicit_bzero(password.data(), password.size()); // the password goes no further than libpq
        return PQstatus(m_conn) == CONNECTION_OK;
    }

    bool beginWrite() override { return begin("BEGIN"); }
    bool beginSnapshot() override { return begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }
    bool commit() override { return exec("COMMIT"); }

    bool run(const QString& sql, std::initializer_list<Param> params, const RowHandler& onRow) override {
        const size_t n = params.size();
        std::vector<Oid> types(n, 0);
        std::vector<const char*> values(n);
        std::vector<int> lengths(n, 0), formats(n, 0);
        std::vector<std::string> numbers(n);
        size_t i = 0;
        for (const Param& p : params) {
            switch (p.kind) {
            case Param::Kind::Integer:
                numbers[i] = std::to_string(p.number);
                values[i] = numbers[i].c_str();
                break;
            case Param::Kind::Text:
                values[i] = p.data;
                break;
            case Param::Kind::Bytes:
                types[i] = kBytea;
                values[i] = p.data;
                lengths[i] = int(p.size);
                formats[i] = 1;
                break;
            }
            ++i;
        }
        const QByteArray text = numberedParameters(sql);
        // Binary results: a document's bytes arrive as they are.
        if (!PQsendQueryParams(m_conn, text.constData(), int(n), types.data(), values.data(), lengths.data(),
                               formats.data(), 1) ||
            !PQsetSingleRowMode(m_conn)) {
            drain();
            return false;
        }
        bool ok = true;
        while (PGresult* result = PQgetResult(m_conn)) {
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_SINGLE_TUPLE && ok && onRow) {
                ok = takeRow(result, onRow);
                if (!ok)
                    cancel(); // the rest of the rows would only be read and dropped
            } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
                ok = false;
            PQclear(result);
        }
        return ok;
    }

    bool copyWholeColumn(const DocumentRow& row, qint64 length, QIODevice& out) override {
        const QString sql = QStringLiteral("SELECT substring(DOCUMENT FROM ? FOR ?) FROM %1%2 WHERE %3 = ?")
                                .arg(m_prefix, row.table, row.keyColumn);
        for (qint64 from = 0; from < length;) {
            const qint64 count = std::min(kRangeSize, length - from);
            qint64 got = -1;
            const bool ok = run(sql, {Param::integer(from + 1), Param::integer(count), row.key()},
                                [&](const Column* c, int) {
                                    got = c[0].size;
                                    return !c[0].null && out.write(c[0].data, c[0].size) == c[0].size;
                                });
            if (!ok || got != count) // the row went away, or the driver gave more or less
                return false;
            from += count;
        }
        return true;
    }

    bool reusable() const override {
        return PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    }

private:
    bool exec(const char* sql) { return run(QString::fromLatin1(sql), {}, {}); }

    // A connection kept idle since an earlier call may have been closed by the server meanwhile (a
    // restart, an administrator): found out at the first statement, before anything was done, it
    // is made again once. A connection lost later fails the call.
    bool begin(const char* sql) {
        if (exec(sql))
            return true;
        if (PQstatus(m_conn) != CONNECTION_BAD)
            return false;
        PQreset(m_conn);
        return PQstatus(m_conn) == CONNECTION_OK && exec(sql);
    }

    // Reads the rest of a statement's results after a failure.
    void drain() {
        while (PGresult* result = PQgetResult(m_conn))
            PQclear(result);
    }

    void cancel() {
        if (PGcancel* request = PQgetCancel(m_conn)) {
            char error[256];
            PQcancel(request, error, sizeof error);
            PQfreeCancel(request);
        }
    }

    static bool takeRow(const PGresult* result, const RowHandler& onRow) {
        const int count = PQnfields(result);
        std::vector<Column> columns(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Column& c = columns[size_t(i)];
            if (PQgetisnull(result, 0, i))
                continue;
            c.null = false;
            c.data = PQgetvalue(result, 0, i);
            c.size = PQgetlength(result, 0, i);
            const Oid type = PQftype(result, i);
            if (type == kInt8 && c.size == 8)
                c.number = qFromBigEndian<qint64>(c.data);
            else if (type == kInt4 && c.size == 4)
                c.number = qFromBigEndian<qint32>(c.data);
            else if (type == kInt2 && c.size == 2)
                c.number = qFromBigEndian<qint16>(c.data);
        }
        return onRow(columns.data(), count);
    }

    PGconn* m_conn = nullptr;
};

} // namespace

std::unique_ptr<BlobSession> openPostgresqlSession(const OdbcAlias& alias, const ConnectionSettings& settings,
                                                   const QString& prefix) {
    auto session = std::make_unique<PgSession>(prefix);
    return session->open(alias, settings) ? std::move(session) : nullptr;
}

} // namespace orvo::blobs
