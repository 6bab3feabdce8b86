/*
 * Lists a document's versions and fetches one on request. The constructor copies the rows and
 * builds the grid from those same rows, so a grid row index is also an index into m_rows. A click
 * passes that index to grdHistoryCellClick, which fetches the version from the depot into the temp
 * folder. It then either emits the file's path or shows the fetch error in the status label.
 */
#include "doc_history_dlg.h"

#include "form_helpers.h"
#include "history_grid.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvo {

TDocHistoryDlg::TDocHistoryDlg(const QVector<HistoryRow>& rows, Depot& depot, const QString& tempDir,
                               QWidget* parent)
    : QDialog(parent), m_rows(rows), m_depot(depot), m_tempDir(tempDir) {
    setObjectName("TDocHistoryDlg");
    setTag(this, 6000);
    setWindowTitle(tr("Document History"));
    QTableWidget* grid = tagged(historyGrid(this, rows, true), 6001);
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { grdHistoryCellClick(row); });
    m_status = new QLabel(this);
    m_status->setObjectName("lblStatus");
    m_status->setWordWrap(true);
    auto* close = tagged(new QPushButton(tr("&Close"), this), 6002);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addWidget(m_status);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(680, 360);
}

void TDocHistoryDlg::grdHistoryCellClick(int row) {
    // Indices outside the copied rows, including -1, are ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    QString error;
    QString path;
    {
        // The scope makes the busy cursor end before the status is set or the path is handed on.
        WaitCursor wait;
        path = GetDocumentVersion(m_depot, m_rows[row].signature, m_rows[row].depotId, m_tempDir, &error);
    }
    // A version that cannot be fetched shows nothing new, but says why.
    m_status->setText(path.isEmpty() ? error : QString());
    if (!path.isEmpty())
        Q_EMIT versionFetched(path);
}

} // namespace orvo
