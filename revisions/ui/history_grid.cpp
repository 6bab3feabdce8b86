/*
 * Builds the read-only history grid that both history dialogs use. It adds one row per history
 * row, in the order given, and sets the column widths once the cells are filled.
 */
#include "history_grid.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>

namespace orvo {

QTableWidget* historyGrid(QWidget* parent, const QVector<HistoryRow>& rows, bool withNote) {
    auto* grid = new QTableWidget(int(rows.size()), withNote ? 3 : 2, parent);
    grid->setObjectName("grdHistory");
    QStringList titles{QObject::tr("Date"), QObject::tr("User")};
    if (withNote)
        titles << QObject::tr("Note");
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    for (int r = 0; r < rows.size(); ++r) {
        const HistoryRow& row = rows[r];
        // An invalid date leaves the cell empty. A valid date is shown in local time, in the
        // current locale's short format.
        const QString date =
            row.date.isValid() ? QLocale().toString(row.date.toLocalTime(), QLocale::ShortFormat) : QString();
        grid->setItem(r, 0, new QTableWidgetItem(date));
        grid->setItem(r, 1, new QTableWidgetItem(row.user));
        if (withNote)
            grid->setItem(r, 2, new QTableWidgetItem(row.note));
    }
    // The date column fits its widest text, and whichever column is last stretches to the grid's
    // edge.
    grid->resizeColumnToContents(0);
    grid->setColumnWidth(1, 149);
    if (withNote)
        grid->setColumnWidth(2, 367);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace orvo
