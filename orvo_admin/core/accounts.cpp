/*
 * Reads and changes user and group rows. Each change is checked against the existing row first and
 * audited only after the database accepted it. The lookups by name give the write methods the ID
 * that their audit record needs, and turn a missing name into false or Duplicate. New IDs come
 * from named counters through drawId, and changeOneRow counts a write as done only when exactly
 * one row changed. The guard against deleting the logged-on user holds only after setLoggedOnUser
 * has been given the logon name.
 */
#include "accounts.h"

#include "audit.h"
#include "db_engine.h"
#include "password_coder.h"
#include "schema.h"

#include <QSqlQuery>

namespace orvo::admin {

namespace {

// Fixed-width columns come back blank-padded from some servers.
QString text(const QSqlQuery& q, int column) {
    return q.value(column).toString().trimmed();
}

// True only when the statement ran and changed exactly one row; a name that matched nothing gives
// false.
bool changeOneRow(DbEngine& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = db.query();
    return execBound(q, sql, values) && q.numRowsAffected() == 1;
}

// Draws the next ID of a counter; nothing when the counter cannot be advanced.
std::optional<int> drawId(DbEngine& db, const char* counter) {
    // GetSafeID reports a counter it cannot advance by throwing CounterError. That error is logged
    // and turned into nothing; each call asks for a step of 1.
    try {
        return GetSafeID(db, QLatin1String(counter), 1);
    } catch (const CounterError& e) {
        qCWarning(lcDb) << "no ID from" << counter << ":" << e.what();
        return std::nullopt;
    }
}

} // namespace

QStringList Accounts::userNames() const {
    QStringList names;
    QSqlQuery q = m_db.query();
    // A failed query returns the empty list, with nothing logged.
    if (q.exec(QStringLiteral("SELECT OrvName FROM %1 ORDER BY OrvName").arg(m_db.table("users"))))
        while (q.next())
            names << text(q, 0);
    return names;
}

std::optional<UserRecord> Accounts::user(const QString& name) const {
    QSqlQuery q = m_db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT ID, OrvName, FullName, Description, Admin, Groups FROM %1 "
                                  "WHERE OrvName = ?")
                       .arg(m_db.table("users")),
                   {name}) ||
        !q.next())
        return std::nullopt;
    const GroupList groups = GroupList::parse(text(q, 5));
    // Only an Admin value of "Y" marks an administrator; "N", blank or any other value reads as
    // false. The Groups text is parsed into a GroupList.
    return UserRecord{
        q.value(0).toInt(), text(q, 1), text(q, 2), text(q, 3), text(q, 4) == QLatin1String("Y"), groups};
}

QVector<GroupRecord> Accounts::groups() const {
    QVector<GroupRecord> out;
    QSqlQuery q = m_db.query();
    if (q.exec(QStringLiteral("SELECT ID, OrvName, Description, ACL FROM %1 ORDER BY OrvName")
                   .arg(m_db.table("groups"))))
        while (q.next())
            out.append({q.value(0).toInt(), text(q, 1), text(q, 2), q.value(3).toInt()});
    return out;
}

std::optional<GroupRecord> Accounts::group(const QString& name) const {
    QSqlQuery q = m_db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT ID, OrvName, Description, ACL FROM %1 WHERE OrvName = ?")
                       .arg(m_db.table("groups")),
                   {name}) ||
        !q.next())
        return std::nullopt;
    return GroupRecord{q.value(0).toInt(), text(q, 1), text(q, 2), q.value(3).toInt()};
}

AddResult Accounts::addUser(const UserRecord& user, const QString& password) {
    if (user.name.isEmpty() || password.isEmpty())
        return {};
    // The duplicate check comes before drawId, so a name that is already taken uses up no counter
    // value.
    if (this->user(user.name))
        return {AddStatus::Duplicate, 0};
    const std::optional<int> id = drawId(m_db, "LastUser");
    if (!id)
        return {};
    QSqlQuery q = m_db.query();
    // A name taken meanwhile by another workstation is refused by the table's key.
    if (!execBound(q,
                   QStringLiteral("INSERT INTO %1 (ID, OrvName, FullName, Description, Password, Admin) "
                                  "VALUES (?, ?, ?, ?, ?, ?)")
                       .arg(m_db.table("users")),
                   {*id, user.name, user.fullName, user.description, hashPassword(password),
                    QLatin1String(user.administrator ? "Y" : "N")}))
        return {};
    // The audit record is written only after the insert succeeded. Admin is stored as "Y" or "N",
    // the form that user() reads back.
    m_audit.AppendAuditRecord(audit::AddUser, user.name, *id);
    return {AddStatus::Added, *id};
}

bool Accounts::deleteUser(const QString& name) {
    // This check comes before any lookup, so the logged-on account is refused even when its row
    // exists.
    if (isLoggedOnUser(name))
        return false;
    // The row is read first because its ID is still needed for the audit record once the row has
    // been deleted.
    const std::optional<UserRecord> found = user(name);
    if (!found ||
        !changeOneRow(m_db, QStringLiteral("DELETE FROM %1 WHERE OrvName = ?").arg(m_db.table("users")),
                      {name}))
        return false;
    m_audit.AppendAuditRecord(audit::DeleteUser, name, found->id);
    return true;
}

bool Accounts::setPassword(const QString& name, const QString& password) {
    const std::optional<UserRecord> found = user(name);
    if (password.isEmpty() || !found ||
        !changeOneRow(m_db,
                      QStringLiteral("UPDATE %1 SET Password = ? WHERE OrvName = ?").arg(m_db.table("users")),
                      {hashPassword(password), name}))
        return false;
    m_audit.AppendAuditRecord(audit::ChangePassword, name, found->id);
    return true;
}

AddResult Accounts::addGroup(const QString& name, const QString& description) {
    if (name.isEmpty())
        return {};
    if (group(name))
        return {AddStatus::Duplicate, 0};
    const std::optional<int> id = drawId(m_db, "LastGroup");
    if (!id)
        return {};
    // The drawn ID is already used up when it is refused here; for example, a counter value of
    // 65536 returns NoIdLeft.
    if (*id > 0xFFFF)
        return {AddStatus::NoIdLeft, 0};
    QSqlQuery q = m_db.query();
    if (!execBound(q,
                   QStringLiteral("INSERT INTO %1 (ID, OrvName, Description) VALUES (?, ?, ?)")
                       .arg(m_db.table("groups")),
                   {*id, name, description}))
        return {};
    m_audit.AppendAuditRecord(audit::AddGroup, name, *id);
    return {AddStatus::Added, *id};
}

bool Accounts::deleteGroup(const QString& name) {
    const std::optional<GroupRecord> found = group(name);
    if (!found ||
        !changeOneRow(m_db, QStringLiteral("DELETE FROM %1 WHERE OrvName = ?").arg(m_db.table("groups")),
                      {name}))
        return false;
    m_audit.AppendAuditRecord(audit::DeleteGroup, name, found->id);
    return true;
}

// groups.toString() replaces the user's whole list; it is not merged with the old one.
bool Accounts::setUserGroups(const QString& userName, const GroupList& groups) {
    const std::optional<UserRecord> found = user(userName);
    if (!found ||
        !changeOneRow(m_db,
                      QStringLiteral("UPDATE %1 SET Groups = ? WHERE OrvName = ?").arg(m_db.table("users")),
                      {groups.toString(), userName}))
        return false;
    m_audit.AppendAuditRecord(audit::ChangeUserGroups, userName, found->id);
    return true;
}

// The mask is stored as given; nothing here limits it to the rights the page shows.
bool Accounts::setGroupRights(const QString& groupName, int mask) {
    const std::optional<GroupRecord> found = group(groupName);
    if (!found ||
        !changeOneRow(m_db,
                      QStringLiteral("UPDATE %1 SET ACL = ? WHERE OrvName = ?").arg(m_db.table("groups")),
                      {mask, groupName}))
        return false;
    m_audit.AppendAuditRecord(audit::ChangeGroupRights, groupName, found->id);
    return true;
}

} // namespace orvo::admin
