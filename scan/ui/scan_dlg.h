#pragma once

#include "capture_options.h"
#include "sane_session.h"
#include "scan_batch.h"
#include "scan_list.h"
#include "scan_naming.h"
#include "scan_split_job.h"
#include "workspace.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace orvo {

struct AppContext;

// "Scan Documents": scans pages through SANE into TIFF files in a directory, named from an ID and,
// for feeder batches, a running number. The scanned files are listed in the scan list file and
// recorded in the audit trail; they reach the repository later through "Archive Files". Pages can
// be cleaned as they are scanned, and a batch cut into documents at separator sheets when it ends.
class TScanDlg : public QDialog {
    Q_OBJECT
public:
    TScanDlg(AppContext& ctx, QWidget* parent = nullptr);
    ~TScanDlg() override;

    // Where the names of the scanned files are written (a plug-in gives its own file).
    void setScanListPath(const QString& path);
    const ScanList& scanList() const { return m_list; }
    // What the controls hold, as the naming rules take it.
    ScanNaming naming() const;

    // Closing while a scan runs cancels it first and closes when the scanner has stopped.
    void done(int result) override;

    QLineEdit* edtPath;
    QPushButton* btnBrowse;
    QLineEdit* edtID;
    QCheckBox* cbUseADF;
    QLineEdit* edtStart;
    QLineEdit* edtInc;
    QRadioButton* rbSuffix;
    QRadioButton* rbPrefix;
    QCheckBox* cbCleanPages;
    QLabel* lblCleanSteps;
    QCheckBox* cbSplit;
    QLabel* lblSample;
    QLabel* lblSource;
    QLabel* lblStatus;
    QProgressBar* pbScan;
    QPushButton* btnSelSource;
    QPushButton* btnScan;
    QPushButton* btnCancelScan;
    QPushButton* btnClose;

    void CreateSample();
    void btnBrowseClick();
    void btnSelSourceClick();
    void btnScanClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    bool chooseSource();
    bool openScanner(const QString& device);
    bool ensureScannerOpen();
    bool nextPage(QString* path, bool* replace);
    void pageScanned(const QString& path);
    void batchFinished(ScanBatch::Outcome outcome, const QString& error);
    // The cleaning steps a batch takes: the Setup's, or every step when Setup chose none.
    CaptureOptions cleaningSteps() const;
    QString cleaningWorkDir();
    bool startSplit();
    void splitFinished(const StackCut& cut);
    void closeIfPending();
    void auditScans(const QStringList& files);
    void setBusy(bool busy);
    void updateSource();
    void finishDialog();

    AppContext& m_ctx;
    SaneSession m_session;
    ScanBatch m_batch{m_session}; // after the session: it stops its worker before the session goes
    ScanList m_list;
    CaptureOptions m_capture; // the defaults from the configuration file
    ScanSplitJob m_split;
    std::unique_ptr<ProcessWorkDir> m_work; // the orientation detector's files
    QStringList m_batchFiles;               // the page files of the batch being cut into documents
    QString m_batchStatus;                  // what the scan itself did
    bool m_busy = false;                    // a press of "Scan" is being carried out
    bool m_closed = false;
    bool m_closePending = false;
    int m_closeResult = Rejected;
};

} // namespace orvo
