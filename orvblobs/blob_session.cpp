#include "blob_session.h"

#include "orvo_config.h"
#include "table_prefix.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace orvo::blobs {

namespace {

// The data source named when the configuration file has no ODBC key.
constexpr const char* kDefaultDataSource = "ORVO_SQL";

// Idle sessions kept for later calls: no more than this many, none idle for longer than this.
constexpr size_t kMaxIdle = 4;
constexpr qint64 kMaxIdleMs = 60 * 1000;

// What a session is good for: the same database, login and owner. Each call reads the settings
// and the data source afresh, so a changed setting, or a data source pointed at another database,
// makes a new key and a new connection. The password counts by its hash only.
QByteArray sessionKey(const OdbcAlias& alias, const ConnectionSettings& s) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {QString::number(int(alias.dialect)), alias.database, alias.server,
                                QString::number(alias.port), s.user, s.password, s.owner}) {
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
                } else if (!found && it->session->key() == key) {
                    // Still sound? An SQLite file may have been replaced meanwhile.
                    if (it->session->reusable())
                        found = std::move(it->session);
                    else
                        expired.push_back(std::move(it->session));
                    it = m_idle.erase(it);
                } else {
                    ++it;
                }
            }
        }
        return found;
    }

    void give(std::unique_ptr<BlobSession> session) {
        std::unique_ptr<BlobSession> oldest; // closed outside the lock
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_idle.size() >= kMaxIdle) {
            oldest = std::move(m_idle.front().session);
            m_idle.erase(m_idle.begin());
        }
        m_idle.push_back({std::move(session), QDateTime::currentMSecsSinceEpoch()});
    }

private:
    struct Idle {
        std::unique_ptr<BlobSession> session;
        qint64 since = 0;
    };
    std::mutex m_mutex;
    std::vector<Idle> m_idle; // oldest first
};

// The database the settings name, or nothing when they are invalid.
std::optional<OdbcAlias> target(const ConnectionSettings& settings, QString* prefix) {
    bool ownerValid = false;
    *prefix = prefixFromOwner(settings.owner, &ownerValid);
    if (!ownerValid || !odbc::isValidDataSourceName(settings.dataSource))
        return std::nullopt;
    return odbc::findAlias(settings.dataSource);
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
    QString prefix;
    const std::optional<OdbcAlias> alias = target(settings, &prefix);
    if (!alias)
        return nullptr;
    const QByteArray key = sessionKey(*alias, settings);
    if (std::unique_ptr<BlobSession> idle = SessionPool::instance().take(key))
        return idle;
    // The data source tells the database as the main program reads it; the transfers then speak
    // to it through its own client library, whose binary transfers and piecewise reading no ODBC
    // driver offers.
    std::unique_ptr<BlobSession> session;
    switch (alias->dialect) {
    case Dialect::Sqlite:
        session = openSqliteSession(*alias, prefix);
        break;
    case Dialect::Postgresql:
        session = openPostgresqlSession(*alias, settings, prefix);
        break;
    case Dialect::Unknown:
        break;
    }
    if (session)
        session->setKey(key);
    return session;
}

void closeSession(std::unique_ptr<BlobSession> session) {
    if (session && session->reusable())
        SessionPool::instance().give(std::move(session));
}

} // namespace orvo::blobs
