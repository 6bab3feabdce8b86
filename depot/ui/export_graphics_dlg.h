#pragma once

#include "export_run.h"

#include <QDialog>
#include <QFutureWatcher>
#include <atomic>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvo {

// "Export": the checked pages' pictures written into a directory in one chosen format, or each
// document as one searchable PDF. The work runs on a worker while the dialog shows how far it is;
// its Cancel button then stops it.
class TExportDlg : public QDialog {
    Q_OBJECT
public:
    // `exported` hears of every file written (the audit record); `jpegQuality` is the setting.
    TExportDlg(QList<ExportItem> items, int jpegQuality,
               std::function<void(const ExportItem&, const QString& target)> exported,
               QWidget* parent = nullptr);
    ~TExportDlg() override;

    // What the searchable PDF needs: the OCR languages, working directories, the document types.
    void setPdfOptions(const imaging::PdfExportOptions& options) { m_pdf = options; }

    // The default export directory: Orvo_Export in the home directory.
    static QString defaultDirectory();

    void btnPickDirClick();
    void btnExportClick();
    // Creates the directory with its parents; message 33 when it still cannot be used.
    bool CheckOutputDir();
    // Starts exporting every item in the chosen format; the documents that could not be written are
    // named when it ends, and the dialog closes. False, with nothing exported, when the directory
    // cannot be used.
    bool ExportGraphicsFiles();
    bool running() const { return m_watcher.isRunning(); }

    QString caption() const;
    // Closing while the export runs stops it first; the dialog closes once it has stopped.
    void reject() override;

Q_SIGNALS:
    void exportFinished();

private:
    void finishExport();

    QList<ExportItem> m_items;
    int m_quality;
    std::function<void(const ExportItem&, const QString&)> m_exported;
    imaging::PdfExportOptions m_pdf;
    QButtonGroup* m_formats;
    QGroupBox* m_formatBox;
    QLineEdit* edtExportDir;
    QPushButton* m_pick;
    QPushButton* m_exportButton;
    QProgressBar* ProgressBar1;
    std::atomic<bool> m_cancel{false};
    QFutureWatcher<ExportRunResult> m_watcher;
};

} // namespace orvo
