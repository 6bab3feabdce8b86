/*
 * Runs the bound statement and reads column 0 of the first row; -1 when execBound or next() fails.
 */
#include "test_db.h"

#include <QSqlQuery>

namespace orvo::test {

int count(const DbEngine& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = db.query();
    return execBound(q, sql, values) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace orvo::test
