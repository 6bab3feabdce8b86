#pragma once

#include "version_history.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace orvo {

class Depot;

// "Document History": the versions of a document, oldest first; a click on a row fetches that
// version and hands its file over to be shown.
class TDocHistoryDlg : public QDialog {
    Q_OBJECT
public:
    TDocHistoryDlg(const QVector<HistoryRow>& rows, Depot& depot, const QString& tempDir,
                   QWidget* parent = nullptr);

public Q_SLOTS:
    void grdHistoryCellClick(int row);

Q_SIGNALS:
    // A version fetched into Temp, to be shown in the viewer.
    void versionFetched(const QString& path);

private:
    QVector<HistoryRow> m_rows;
    Depot& m_depot;
    QString m_tempDir;
    QLabel* m_status = nullptr;
};

} // namespace orvo
