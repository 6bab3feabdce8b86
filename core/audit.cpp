/*
 * Writes audit records into the prefixed audit_ table, stamped with the logged-on user set by
 * setUser and the current time. open probes the table and keeps the engine only when the probe
 * succeeds, and that kept engine is what marks the trail as open. Both AppendAuditRecord forms
 * write on that engine, while appendWithin writes on the caller's connection. All three end in
 * insertRecord, which binds ten values in the order of its column list. A record that cannot be
 * written is logged and reported through recordFailed, never thrown.
 */
#include "audit.h"

#include "db_engine.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcAudit, "orvo.audit")

namespace orvo {

bool AuditTrail::open(DbEngine* db) {
    // Cleared first, so a failed probe also closes a trail that was open before.
    m_db = nullptr;
    QSqlQuery q = db->query();
    // WHERE 1 = 0 returns no rows, so this only checks that the table and its OpCode column can be
    // read.
    if (!q.exec(QStringLiteral("SELECT OpCode FROM %1 WHERE 1 = 0").arg(db->table("audit_")))) {
        qCWarning(lcAudit) << "audit table not available; no audit records will be written";
        return false;
    }
    m_db = db;
    return true;
}

void AuditTrail::setUser(int userId, const QString& userName) {
    m_userId = userId;
    m_userName = userName;
}

bool AuditTrail::insertRecord(DbEngine& db, int code, const QString& text, const QString& objectName,
                              const QString& newName, int objectId, const QString& objectType,
                              const QString& sourcePath) {
    // An empty string is bound as a typed null QString, so the column holds NULL rather than an
    // empty text.
    auto optional = [](const QString& s) {
        return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
    };
    QSqlQuery q = db.query();
    if (!execBound(
            q,
            QStringLiteral(
                "INSERT INTO %1 (UserID, UserName, OpDate, OpCode, ObjectID, OpDescription, "
                "ObjectName, ObjectNewName, ObjectType, SourcePath) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(db.table("audit_")),
            {m_userId, m_userName, QDateTime::currentDateTime(), code, objectId, text, objectName,
             optional(newName), optional(objectType), optional(sourcePath)})) {
        qCWarning(lcAudit) << "audit record" << code << "not written";
        Q_EMIT recordFailed(code, text);
        return false;
    }
    return true;
}

bool AuditTrail::AppendAuditRecord(int code, const QString& text, const QString& objectName,
                                   const QString& newName, int objectId, const QString& objectType,
                                   const QString& sourcePath) {
    // Unlike appendWithin, this also refuses when the kept engine's connection has since been
    // closed.
    if (!m_db || !m_db->isOpen()) {
        qCWarning(lcAudit) << "audit record" << code << "not written: no audit table";
        Q_EMIT recordFailed(code, text);
        return false;
    }
    return insertRecord(*m_db, code, text, objectName, newName, objectId, objectType, sourcePath);
}

bool AuditTrail::appendWithin(DbEngine& db, const AuditAction& action, const QString& objectName,
                              int objectId, const QString& sourcePath, const QString& newName) {
    const QString text = QLatin1String(action.text);
    if (!m_db) {
        qCWarning(lcAudit) << "audit record" << action.code << "not written: no audit table";
        Q_EMIT recordFailed(action.code, text);
        return false;
    }
    // In a savepoint of the caller's transaction: a failed statement would spoil the whole
    // transaction on PostgreSQL.
    DbTransaction record(db);
    // When the engine already has a transaction open, this guard is a savepoint inside it.
    if (!record.isOpen()) {
        qCWarning(lcAudit) << "audit record" << action.code << "not written";
        Q_EMIT recordFailed(action.code, text);
        return false;
    }
    // If the insert fails, the && skips commit and the guard's destructor rolls back only this
    // savepoint.
    return insertRecord(db, action.code, text, objectName, newName, objectId,
                        QLatin1String(action.objectType), sourcePath) &&
           record.commit();
}

bool AuditTrail::AppendAuditRecord(const AuditAction& action, const QString& objectName, int objectId,
                                   const QString& sourcePath, const QString& newName) {
    // The newName argument moves ahead of objectId here, to match the other overload's parameter
    // order.
    return AppendAuditRecord(action.code, QLatin1String(action.text), objectName, newName, objectId,
                             QLatin1String(action.objectType), sourcePath);
}

} // namespace orvo
