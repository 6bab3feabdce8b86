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
};

enum class LogonStatus { Ok, WrongNameOrPassword, DatabaseError };

struct LogonResult {
    LogonStatus status = LogonStatus::DatabaseError;
    LoggedOnUser user;
};

// Checks a typed name and password against USERS. A password still stored in the legacy
// encoding is replaced by a hash at this logon. `adminOnly` refuses users who are no administrators.
LogonResult checkLogon(DbEngine& db, const QString& name, const QString& password, bool adminOnly = false);

// Changes the password of `userName` when `oldPassword` is right and both new entries agree;
// writes the audit record. Any failure gives false and changes nothing.
bool changePassword(DbEngine& db, AuditTrail& audit, const QString& userName, const QString& oldPassword,
                    const QString& newPassword, const QString& confirmation);

} // namespace orvo
