#pragma once

#include "version_history.h"

class QTableWidget;
class QWidget;

namespace orvo {

// A read-only grid of history rows, one whole row selected at a time, with the columns "Date",
// "User" and, when `withNote`, "Note".
QTableWidget* historyGrid(QWidget* parent, const QVector<HistoryRow>& rows, bool withNote);

} // namespace orvo
