#pragma once

#include <QString>

namespace orvo {

// A schema or table name that may be put into SQL text: a letter or underscore, then letters,
// digits or underscores, at most 63 characters. Everything else is refused before it reaches SQL.
bool isValidIdentifier(const QString& name);

// Prefix put before every server table name: the owner and a dot, or nothing. An owner that is not
// a valid identifier yields no prefix and sets *valid to false.
QString prefixFromOwner(const QString& owner, bool* valid = nullptr);

// The prefix in force before the logon dialog has read the owner.
QString provisionalPrefix(const QString& mssqlServer);

} // namespace orvo
