/*
 * Shows a read-only report of the documents a check-out refused, one grid row per report row with
 * the file in the first column and the reason in the second. Everything is built in the
 * constructor, and nothing changes afterwards; the Close button accepts the dialog.
 */
#include "checkout_errors_dlg.h"

#include "form_helpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvo {

TCheckoutErrorsDlg::TCheckoutErrorsDlg(const QVector<CheckoutReportRow>& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TCheckoutErrorsDlg");
    setTag(this, 5000);
    setWindowTitle(tr("Checkout Report"));
    // Kept on the form for its translation; the report's rows say what happened.
    auto* heading = tagged(new QLabel(tr("The following files are already checked out"), this), 5001);
    heading->setObjectName("lblHeading");
    heading->hide();
    // The grid is sized to the report up front, so grid row r shows rows[r]. An empty report gives
    // an empty grid.
    auto* grid = tagged(new QTableWidget(int(rows.size()), 2, this), 5002);
    grid->setObjectName("grdErrors");
    grid->setHorizontalHeaderLabels({tr("File"), tr("Error")});
    // Cells cannot be edited and a click selects the whole row, because the grid only reports.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setColumnWidth(0, 253);
    grid->setColumnWidth(1, 580);
    for (int r = 0; r < rows.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(rows[r].file));
        grid->setItem(r, 1, new QTableWidgetItem(rows[r].error));
    }
    auto* close = tagged(new QPushButton(tr("&Close"), this), 5003);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(grid);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(860, 300);
}

} // namespace orvo
