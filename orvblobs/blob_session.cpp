#include "blob_session.h"

#include "orvo_config.h"
#include "table_prefix.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <cstring>
#include <mutex>
#include <vector>

namespace orvo::blobs {

namespace {

// The data source named when the configuration file has no ODBC key.
constexpr const char* kDefaultDataSource = "ORVO_SQL";

// Idle sessions kept for later calls: no more than this many, none idle for longer than this.
constexpr size_t kMaxIdle = 4;
constexpr qint64 kMaxIdleMs = 60 * 1000;

// What a session is good for: the same data source, login and owner. Each call reads the settings
// afresh, so a changed setting makes a new key and a new connection. The password counts by its
// hash only.
QByteArray sessionKey(const ConnectionSettings& s) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {s.dataSource, s.user, s.password, s.owner}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result();
}

// The idle sessions of the process. A session is used by one call at a time: it leaves the pool
// when a call takes it and comes back only when the call ended with it idle.
class SessionPool {
public:
    static SessionPool& instance() {
        static SessionPool pool;
        return pool;
    }

    std::unique_ptr<BlobSession> take(const QByteArray& key) {
        std::vector<std::unique_ptr<BlobSession>> expired; // closed outside the lock
        std::unique_ptr<BlobSession> found;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            for (auto it = m_idle.begin(); it != m_idle.end();) {
                if (now - it->since > kMaxIdleMs) {
                    expired.push_back(std::move(it->session));
                    it = m_idle.erase(it);
                } else if (!found && it->key == key) {
                    found = std::move(it->session);
                    it = m_idle.erase(it);
                } else {
                    ++it;
                }
            }
        }
        return found;
    }

    void give(const QByteArray& key, std::unique_ptr<BlobSession> session) {
        std::unique_ptr<BlobSession> oldest; // closed outside the lock
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_idle.size() >= kMaxIdle) {
            oldest = std::move(m_idle.front().session);
            m_idle.erase(m_idle.begin());
        }
        m_idle.push_back({key, std::move(session), QDateTime::currentMSecsSinceEpoch()});
    }

private:
    struct Idle {
        QByteArray key;
        std::unique_ptr<BlobSession> session;
        qint64 since = 0;
    };
    std::mutex m_mutex;
    std::vector<Idle> m_idle; // oldest first
};

std::unique_ptr<BlobSession> connect(const ConnectionSettings& settings) {
    bool ownerValid = false;
    const QString prefix = prefixFromOwner(settings.owner, &ownerValid);
    if (!ownerValid || !odbc::isValidDataSourceName(settings.dataSource))
        return nullptr;
    // The data source tells the database as the main program reads it; the transfers then speak
    // to it through its own client library, whose binary transfers and piecewise reading no ODBC
    // driver offers.
    const std::optional<OdbcAlias> alias = odbc::findAlias(settings.dataSource);
    if (!alias)
        return nullptr;
    switch (alias->dialect) {
    case Dialect::Sqlite:
        return openSqliteSession(*alias, prefix);
    case Dialect::Postgresql:
        return openPostgresqlSession(*alias, settings, prefix);
    case Dialect::Unknown:
        break;
    }
    return nullptr;
}

} // namespace

ConnectionSettings ConnectionSettings::read() {
    const IniFile ini = configIni();
    const DbaseSettings dbase = DbaseSettings::read(ini);
    ConnectionSettings s;
    s.dataSource = ini.hasKey("DBase", "ODBC") ? dbase.alias : QString::fromLatin1(kDefaultDataSource);
    s.user = dbase.userId;
    s.password = dbase.password;
    s.owner = dbase.owner;
    return s;
}

Param Param::text(const char* value) {
    return {Kind::Text, 0, value, qint64(std::strlen(value))};
}

std::unique_ptr<BlobSession> openSession(const ConnectionSettings& settings) {
    if (std::unique_ptr<BlobSession> idle = SessionPool::instance().take(sessionKey(settings)))
        return idle;
    return connect(settings);
}

void closeSession(const ConnectionSettings& settings, std::unique_ptr<BlobSession> session) {
    if (session && session->reusable())
        SessionPool::instance().give(sessionKey(settings), std::move(session));
}

} // namespace orvo::blobs
