#pragma once

#include "sane_session.h"

#include <QDialog>
#include <QFutureWatcher>

class QLabel;
class QListWidget;
class QPushButton;

namespace orvo {

// "Select Source": the scanners SANE can reach, looked for without blocking the window (network
// scanners take seconds to answer).
class TScanSourceDlg : public QDialog {
    Q_OBJECT
public:
    TScanSourceDlg(SaneSession& session, const QString& current, QWidget* parent = nullptr);
    // The search cannot be interrupted; a dialog closed early waits for it.
    ~TScanSourceDlg() override;

    // The device name of the chosen scanner.
    QString selectedDevice() const;

    QListWidget* lstSources;
    QLabel* lblInfo;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void devicesFound();

    QString m_current;
    QString m_error;
    QFutureWatcher<QList<ScannerDevice>> m_watcher;
};

} // namespace orvo
