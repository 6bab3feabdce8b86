#pragma once

#include "group_list.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace orvo {

class AuditTrail;
class DbEngine;

namespace admin {

// A user account as the Users page shows it; the password never leaves the database.
struct UserRecord {
    int id = 0;
    QString name;
    QString fullName;
    QString description;
    bool administrator = false;
    GroupList groups;
};

struct GroupRecord {
    int id = 0;
    QString name;
    QString description;
    int acl = 0; // rights mask; a group never given rights reads 0
};

enum class AddStatus { Added, Duplicate, NoIdLeft, Failed };

struct AddResult {
    AddStatus status = AddStatus::Failed;
    int id = 0;
};

// Users, groups, memberships and rights masks as the administrator changes them. Every change
// that took place is audited after it; a refused or failed one writes nothing.
class Accounts {
public:
    Accounts(DbEngine& db, AuditTrail& audit) : m_db(db), m_audit(audit) {}

    // In table order (by name). Empty when the table cannot be read.
    QStringList userNames() const;
    std::optional<UserRecord> user(const QString& name) const;
    QVector<GroupRecord> groups() const;
    std::optional<GroupRecord> group(const QString& name) const;

    // The ID is drawn only for a name not taken yet, so a refused name costs no ID. The password is
    // stored hashed; an empty one is refused (Failed), since it could never be typed at the logon.
    AddResult addUser(const UserRecord& user, const QString& password);
    // The administrator logged on in this program, whose own account is never deleted here: the
    // program would otherwise lock out the last one who can run it.
    void setLoggedOnUser(const QString& name) { m_loggedOn = name; }
    bool isLoggedOnUser(const QString& name) const { return !name.isEmpty() && name == m_loggedOn; }
    // False when no such user was there, it is the logged-on one, or the row could not be deleted.
    bool deleteUser(const QString& name);
    // Gives an existing user a new password, stored hashed; an empty password is refused.
    bool setPassword(const QString& name, const QString& password);
    // A group ID must fit its four-digit token: NoIdLeft once the counter has passed FFFF.
    AddResult addGroup(const QString& name, const QString& description);
    // The group's token stays in the lists that hold it; it names no group any more.
    bool deleteGroup(const QString& name);
    bool setUserGroups(const QString& userName, const GroupList& groups);
    bool setGroupRights(const QString& groupName, int mask);

private:
    DbEngine& m_db;
    AuditTrail& m_audit;
    QString m_loggedOn;
};

} // namespace admin
} // namespace orvo
