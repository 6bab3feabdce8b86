#pragma once

#include "document_type.h"
#include "print_job.h"

#include <QDialog>
#include <atomic>

class QLabel;
class QPrinter;
class QProgressBar;
class QSlider;
class QSpinBox;

namespace orvo {

class OfficeConverter;

// "Print Documents": the scale of the printed pages, the number of copies and the printer.
class TPrinterSetupDlg : public QDialog {
    Q_OBJECT
public:
    // The scale starts at [Print] Scale of the configuration file (100 when missing).
    TPrinterSetupDlg(QPrinter* printer, QWidget* parent = nullptr);

    int scale() const;
    int copies() const;
    QPrinter* printer() const { return m_printer; }

    void tbScaleChange(int position);
    void btnPrinterSetupClick();

private:
    QPrinter* m_printer;
    QSlider* tbScale;
    QLabel* lblScale;
    QSpinBox* edtCopies;
};

// The progress window of long work, with its "Cancel": the work tests the abort flag between its
// steps. Closing the window aborts too.
class TAbortOp : public QDialog {
    Q_OBJECT
public:
    explicit TAbortOp(QWidget* parent = nullptr);

    void start(const QString& caption);
    void setProgress(int percent);
    bool aborted() const { return m_abort; }
    const std::atomic<bool>& abortFlag() const { return m_abort; }

    void btnCancelClick();

Q_SIGNALS:
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
    std::atomic<bool> m_abort{false};
};

// Runs a print job on a worker thread while the progress window shows how far it is and can stop
// it; the window stays responsive. Returns when the job has ended.
PrintResult runPrintJob(QPrinter& printer, const PrintRequest& request, TAbortOp& progress,
                        QList<int>* printedFiles);

// The files as the printer takes them: office documents (by the type lists) replaced by their PDF,
// made by LibreOffice while the progress window shows the wait (the PDF the viewer made already is
// used at once). A document that cannot be converted stays as it is and the job names it.
QStringList printableFiles(const QStringList& files, const DocumentTypeLists& types,
                           OfficeConverter& converter, TAbortOp& progress);

} // namespace orvo
