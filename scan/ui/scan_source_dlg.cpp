/*
 * Lists the scanners the session can reach and lets the user pick one. The constructor builds the
 * widgets and starts the device search on a worker thread. devicesFound fills the list when that
 * search finishes and preselects the scanner that was current before. selectedDevice then reads
 * the chosen device name back from the current item. OK stays disabled until some row is current.
 */
#include "scan_source_dlg.h"

#include "form_helpers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

TScanSourceDlg::TScanSourceDlg(SaneSession& session, const QString& current, QWidget* parent)
    : QDialog(parent), m_current(current) {
    setObjectName("TScanSourceDlg");
    setWindowTitle(tr("Select Source"));
    setTag(this, 12200);
    auto* label = new QLabel(tr("&Scanners:"), this);
    label->setObjectName("lblSources");
    setTag(label, 12201);
    lstSources = new QListWidget(this);
    lstSources->setObjectName("lstSources");
    label->setBuddy(lstSources);
    lblInfo = new QLabel(tr("Looking for scanners..."), this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setWordWrap(true);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName("btnOK");
    setTag(btnOK, 12202);
    btnOK->setDefault(true);
    // Enabled by the currentRowChanged handler below, so OK can never accept with no scanner
    // chosen.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    setTag(btnCancel, 12203);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lstSources, 1);
    layout->addWidget(lblInfo);
    layout->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstSources, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(lstSources, &QListWidget::currentRowChanged, this,
            [this](int row) { btnOK->setEnabled(row >= 0); });
    // Connected before setFuture, so a search that ends at once still reaches devicesFound.
    connect(&m_watcher, &QFutureWatcher<QList<ScannerDevice>>::finished, this, &TScanSourceDlg::devicesFound);
    // The worker writes m_error, and the dialog reads it only in devicesFound, after finished, so
    // the two never touch it at the same time.
    m_watcher.setFuture(QtConcurrent::run([&session, this] { return session.devices(&m_error); }));
    resize(420, 300);
}

TScanSourceDlg::~TScanSourceDlg() {
    // The running search holds references to this dialog and to the session, so it must end before
    // they go away.
    m_watcher.waitForFinished();
}

void TScanSourceDlg::devicesFound() {
    const QList<ScannerDevice> devices = m_watcher.result();
    for (const ScannerDevice& d : devices) {
        auto* item = new QListWidgetItem(d.displayName(), lstSources);
        item->setData(Qt::UserRole, d.name);
        item->setToolTip(d.type);
        // Preselects the previously chosen scanner, matched on device name rather than display
        // name.
        if (d.name == m_current)
            lstSources->setCurrentItem(item);
    }
    // When the previous scanner is gone, the first one found is chosen instead.
    if (!lstSources->currentItem() && lstSources->count() > 0)
        lstSources->setCurrentRow(0);
    if (devices.isEmpty())
        lblInfo->setText(m_error.isEmpty() ? tr("No scanner was found.")
                                           : tr("No scanner was found: %1").arg(m_error));
    else
        lblInfo->clear();
}

// Empty when nothing is chosen, for example after a search that found nothing.
QString TScanSourceDlg::selectedDevice() const {
    const QListWidgetItem* item = lstSources->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace orvo
