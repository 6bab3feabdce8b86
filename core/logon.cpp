#include "logon.h"

#include "audit.h"
#include "db_engine.h"
#include "password_coder.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QUuid>

namespace orvo {

namespace {

struct UserRow {
    bool found = false;
    int id = 0;
    QString password;
    QString groups;
    QString admin;
};

bool readUser(DbEngine& db, const QString& name, UserRow* row) {
    QSqlQuery q = db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT ID, Password, Groups, Admin FROM %1 WHERE OrvName = ?")
                       .arg(db.table("users")),
                   {name}))
        return false;
    if (q.next()) {
        row->found = true;
        row->id = q.value(0).toInt();
        row->password = q.value(1).toString().trimmed();
        row->groups = q.value(2).toString();
        row->admin = q.value(3).toString().trimmed();
    }
    return true;
}

// Stores a new hash in place of `expected`; a concurrent change of the row wins.
bool replacePassword(DbEngine& db, const QString& name, const QString& expected, const QString& newPassword) {
    QSqlQuery q = db.query();
    return execBound(q,
                     QStringLiteral("UPDATE %1 SET Password = ? WHERE OrvName = ? AND Password = ?")
                         .arg(db.table("users")),
                     {hashPassword(newPassword), name, expected}) &&
           q.numRowsAffected() == 1;
}

// A hash of nothing anyone knows, checked in place of a missing user's, so that an unknown name
// takes as long as a known one.
const QString& unknownUserHash() {
    static const QString hash = hashPassword(QUuid::createUuid().toString());
    return hash;
}

} // namespace

LogonResult checkLogon(DbEngine& db, const QString& name, const QString& password, bool adminOnly,
                       AuditTrail* audit) {
    // Made before the lookup, so that not even the first unknown name takes longer than a known one.
    const QString& standIn = unknownUserHash();
    LogonResult result;
    UserRow row;
    if (!readUser(db, name, &row))
        return result;
    const PasswordCheck check = checkPassword(row.found ? row.password : standIn, password);
    if (check == PasswordCheck::Undecodable) {
        qCWarning(lcDb) << "the stored password of a user cannot be decoded";
        return result;
    }
    if (!row.found || check == PasswordCheck::Mismatch || (adminOnly && row.admin != QLatin1String("Y"))) {
        result.status = LogonStatus::WrongNameOrPassword;
        if (audit)
            audit->AppendAuditRecord(audit::LogonFailed, name);
        return result;
    }
    if (check == PasswordCheck::MatchLegacy && !replacePassword(db, name, row.password, password))
        qCWarning(lcDb) << "a legacy password could not be replaced by a hash";
    result.status = LogonStatus::Ok;
    result.user = {name, row.id, row.groups, row.admin == QLatin1String("Y")};
    return result;
}

PasswordChange changePassword(DbEngine& db, AuditTrail& audit, const QString& userName,
                              const QString& oldPassword, const QString& newPassword,
                              const QString& confirmation) {
    // The logon refuses an empty password, so an empty new one would lock the user out.
    if (newPassword.isEmpty())
        return PasswordChange::EmptyNewPassword;
    UserRow row;
    if (!readUser(db, userName, &row) || !row.found || newPassword != confirmation)
        return PasswordChange::Refused;
    const PasswordCheck check = checkPassword(row.password, oldPassword);
    if ((check != PasswordCheck::Match && check != PasswordCheck::MatchLegacy) ||
        !replacePassword(db, userName, row.password, newPassword)) {
        audit.AppendAuditRecord(audit::ChangePasswordFailed);
        return PasswordChange::Refused;
    }
    audit.AppendAuditRecord(audit::ChangePassword);
    return PasswordChange::Changed;
}

} // namespace orvo
