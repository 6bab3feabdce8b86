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
// The statement of a plug-in's custom search: every column of the rows that meet the condition and
// that the user may view, a trailing ORDER BY clause of the condition kept at the end. Nothing for
// a condition that is not self-contained, whose ORDER BY is not its last clause, or that is empty.
std::optional<SearchStatement> customSearchStatement(const DbEngine& db, const RightsMap& rights,
                                                     SearchTarget target, const QString& condition);
// The IDs (first column) of the statement's rows, in its order; nothing when it fails.
std::optional<QVector<int>> customSearchIds(const DbEngine& db, const SearchStatement& statement);

} // namespace orvo
