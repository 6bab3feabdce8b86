#pragma once

#include <QString>

namespace orvo {

class AuditTrail;
class DbEngine;

// The logged-on user that the rest of the program works for.
struct LoggedOnUser {
    QString name;
    int id = 0;
    QString groups;
    bool admin = false; // an administrator: sees and restores every user's deletions
};

enum class LogonStatus { Ok, WrongNameOrPassword, DatabaseError };

struct LogonResult {
    LogonStatus status = LogonStatus::DatabaseError;
    LoggedOnUser user;
};

// Checks a typed name and password against USERS. A password still stored in the legacy
// encoding is replaced by a hash at this logon. `adminOnly` refuses users who are no administrators.
// An unknown name costs as much as a wrong password, so the time taken tells no names. With an
// audit trail, a refused attempt is recorded with the name tried.
LogonResult checkLogon(DbEngine& db, const QString& name, const QString& password, bool adminOnly = false,
                       AuditTrail* audit = nullptr);

enum class PasswordChange { Changed, EmptyNewPassword, Refused };

// Changes the password of `userName` when `oldPassword` is right and both new entries agree and
// are not empty. The audit record follows the change; a wrong old password or a failed write is
// recorded as a failure. Anything but Changed leaves the password as it was.
PasswordChange changePassword(DbEngine& db, AuditTrail& audit, const QString& userName,
                              const QString& oldPassword, const QString& newPassword,
                              const QString& confirmation);

} // namespace orvo
