#pragma once

#include "db_engine.h"

#include <QString>
#include <QVariantList>

namespace orvo::test {

// The number in the first column of the first row the statement gives, with the values bound in
// order ("SELECT COUNT(*) FROM pages WHERE FolderID = ?"); -1 when the statement fails or gives
// no row.
int count(const DbEngine& db, const QString& sql, const QVariantList& values = {});

} // namespace orvo::test
