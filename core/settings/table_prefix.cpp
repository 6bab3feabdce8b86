/*
 * Checks names before they are pasted into SQL text and derives the table-name prefix from the
 * owner or the server kind.
 */
#include "table_prefix.h"

#include <QRegularExpression>

namespace orvo {

bool isValidIdentifier(const QString& name) {
    // The regex is compiled once; the anchors make the whole name match, and {0,62} after the
    // first character caps it at 63, so "ORVO" passes while "1X" and "a.b" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

QString prefixFromOwner(const QString& owner, bool* valid) {
    const QString o = owner.trimmed();
    // An empty owner counts as valid and gives no prefix; " orvo " is trimmed to "orvo" and gives
    // "orvo.".
    const bool ok = o.isEmpty() || isValidIdentifier(o);
    if (valid)
        *valid = ok;
    return (ok && !o.isEmpty()) ? o + '.' : QString();
}

QString provisionalPrefix(const QString& mssqlServer) {
    // Trimmed and compared without case, so " y " also gives "dbo."; any other value gives no
    // prefix.
    return mssqlServer.trimmed().compare("Y", Qt::CaseInsensitive) == 0 ? QStringLiteral("dbo.") : QString();
}

} // namespace orvo
