#pragma once

#include "search_query.h"

#include <QString>
#include <QVector>
#include <optional>

namespace orvo {

class DbEngine;
class RightsMap;

// The searches plug-ins run, without widgets.

// Where a trailing ORDER BY clause of a condition starts (any case, outside quoted texts and
// parentheses), or -1.
qsizetype orderByPosition(const QString& condition);
// Whether a condition is one expression that cannot reach past its own parentheses: quotes and
// parentheses closed, no statement separator and no comment.
bool isSelfContained(const QString& condition);
// Whether a condition names nothing but the row's own `columns`: every word outside its quoted
// texts is one of them, an operator spelled as a word (AND, OR, NOT, LIKE, IN, IS, NULL, BETWEEN,
// ESCAPE, ORDER BY, ASC, DESC) or a call of a plain text or number function, and nothing else
// stands between them but numbers and plain operators. So no other table, no subquery, no quoted
// or qualified name and no bound parameter can reach the statement.
bool namesOnlyColumns(const QString& condition, const QStringList& columns);
// The statement of a plug-in's custom search: every column of the rows that meet the condition and
// that the user may view, a trailing ORDER BY clause of the condition kept at the end. Nothing for
// a condition that is not self-contained, names more than the table's own columns, whose ORDER BY
// is not its last clause, or that is empty.
std::optional<SearchStatement> customSearchStatement(const DbEngine& db, const RightsMap& rights,
                                                     SearchTarget target, const QString& condition);
// A row a custom search found: its ID (the statement's first column) and the folder it lies in (a
// page's FolderID, a folder's own ID).
struct CustomSearchRow {
    int id = 0;
    int folderId = 0;
};
// The statement's rows, in its order; nothing when it fails.
std::optional<QVector<CustomSearchRow>> customSearchRows(const DbEngine& db,
                                                         const SearchStatement& statement);

} // namespace orvo
