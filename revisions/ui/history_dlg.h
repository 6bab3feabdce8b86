#pragma once

#include "version_history.h"

#include <QDialog>

namespace orvo {

// "History": the saved annotation sets of an image, oldest first; a click on a row chooses that
// set to be shown over the image.
class THistoryDlg : public QDialog {
    Q_OBJECT
public:
    explicit THistoryDlg(const QVector<HistoryRow>& rows, QWidget* parent = nullptr);

public Q_SLOTS:
    void grdHistoryCellClick(int row);

Q_SIGNALS:
    // The signature of the chosen set (its HISTORY row).
    void annotationSetChosen(const QString& signature);

private:
    QVector<HistoryRow> m_rows;
};

} // namespace orvo
