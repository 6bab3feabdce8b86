/*
 * Lets the user pick one annotation set. The grid is built from the same rows the dialog copies,
 * so a clicked row index selects the matching row, whose signature is emitted as
 * annotationSetChosen.
 */
#include "history_dlg.h"

#include "form_helpers.h"
#include "history_grid.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvo {

THistoryDlg::THistoryDlg(const QVector<HistoryRow>& rows, QWidget* parent) : QDialog(parent), m_rows(rows) {
    setObjectName("THistoryDlg");
    setTag(this, 8000);
    setWindowTitle(tr("History"));
    // The grid is built without the Note column, so it has just two columns.
    QTableWidget* grid = tagged(historyGrid(this, rows, false), 8001);
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { grdHistoryCellClick(row); });
    auto* close = tagged(new QPushButton(tr("&Close"), this), 8002);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(360, 300);
}

void THistoryDlg::grdHistoryCellClick(int row) {
    // A row outside the copied rows emits nothing.
    if (row >= 0 && row < m_rows.size())
        Q_EMIT annotationSetChosen(m_rows[row].signature);
}

} // namespace orvo
