/*
 * Holds the print dialogs and the code that waits on long print work. TPrinterSetupDlg collects a
 * scale from 10 to 100 percent, starting from the configuration, and 1 to 99 copies, and can open
 * the system print dialog on the caller's printer. TAbortOp is a modal progress window whose
 * atomic abort flag is set by Cancel or by closing it. printableFiles swaps office documents for
 * their PDF, waiting for each conversion in a nested event loop; runPrintJob runs printFiles on a
 * worker thread, sends its progress to the window by queued calls and waits in a nested event loop
 * until the job ends.
 */
#include "print_dialogs.h"

#include "form_helpers.h"
#include "message_catalog.h"
#include "office_converter.h"
#include "orvo_config.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvo {

TPrinterSetupDlg::TPrinterSetupDlg(QPrinter* printer, QWidget* parent) : QDialog(parent), m_printer(printer) {
    setObjectName("TPrinterSetupDlg");
    setTag(this, 2460);
    setWindowTitle(GetResString(28));
    auto* group = tagged(new QGroupBox(tr("Print Scale"), this), 2461);
    tbScale = new QSlider(Qt::Horizontal, group);
    tbScale->setObjectName("tbScale");
    tbScale->setAccessibleName(tr("Print Scale"));
    tbScale->setRange(10, 100);
    tbScale->setTickInterval(5);
    tbScale->setTickPosition(QSlider::TicksBelow);
    // A stored value out of range is pulled in: 150 becomes 100 and 0 becomes 10; a missing one
    // gives 100.
    tbScale->setValue(qBound(10, configIni().readInteger("Print", "Scale", 100), 100));
    lblScale = new QLabel(group);
    lblScale->setObjectName("lblScale");
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(QStringLiteral("10%"), group));
    scaleRow->addWidget(tbScale, 1);
    scaleRow->addWidget(new QLabel(QStringLiteral("100%"), group));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(scaleRow);
    groupLayout->addWidget(lblScale, 0, Qt::AlignHCenter);

    edtCopies = new QSpinBox(this);
    edtCopies->setObjectName("edtCopies");
    edtCopies->setRange(1, 99);
    auto* copiesLabel = taggedLabel(this, "lblCopies", tr("Number of &Copies"), 2462, edtCopies);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(edtCopies);
    copiesRow->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    // The printer button has the action role, so it opens the print dialog without closing this
    // one; only Print accepts.
    auto* printerButton = tagged(buttons->addButton(tr("Printer ..."), QDialogButtonBox::ActionRole), 2463);
    printerButton->setObjectName("btnPrinterSetup");
    auto* print = tagged(buttons->addButton(tr("&Print"), QDialogButtonBox::AcceptRole), 2464);
    print->setObjectName("btnPrint");
    print->setDefault(true);
    auto* cancel = tagged(buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole), 2465);
    cancel->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(copiesRow);
    layout->addWidget(buttons);

    connect(tbScale, &QSlider::valueChanged, this, &TPrinterSetupDlg::tbScaleChange);
    connect(printerButton, &QPushButton::clicked, this, &TPrinterSetupDlg::btnPrinterSetupClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Called once by hand so the label shows the starting scale, such as "100%", before the slider
    // moves.
    tbScaleChange(tbScale->value());
}

int TPrinterSetupDlg::scale() const {
    return tbScale->value();
}

int TPrinterSetupDlg::copies() const {
    return edtCopies->value();
}

void TPrinterSetupDlg::tbScaleChange(int position) {
    lblScale->setText(QString::number(position) + u'%');
}

void TPrinterSetupDlg::btnPrinterSetupClick() {
    QPrintDialog dialog(m_printer, this);
    // The print dialog works on the caller's printer object, so what is chosen there is what the
    // job prints to; printing to a file is offered as well.
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    dialog.exec();
}

TAbortOp::TAbortOp(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName("TAbortOp");
    setTag(this, 2466);
    setWindowTitle(GetResString(10));
    // While long work runs, only its progress window takes input.
    setModal(true);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("ProgressBar1");
    m_bar->setRange(0, 100);
    auto* cancel = tagged(new QPushButton(tr("&Cancel"), this), 2467);
    cancel->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &TAbortOp::btnCancelClick);
    // The window is 360 pixels wide and just as high as its contents need.
    resize(360, sizeHint().height());
}

void TAbortOp::start(const QString& caption) {
    setWindowTitle(caption);
    // Each start clears the abort flag, so a run cancelled earlier does not stop the next one.
    m_abort = false;
    m_bar->setValue(0);
    show();
}

void TAbortOp::setProgress(int percent) {
    m_bar->setValue(percent);
}

void TAbortOp::btnCancelClick() {
    // The flag is set before the signal, so a handler of cancelled already finds aborted() true.
    m_abort = true;
    hide();
    Q_EMIT cancelled();
}

void TAbortOp::closeEvent(QCloseEvent* event) {
    // Closing the window counts as Cancel: the flag is set and cancelled is emitted.
    m_abort = true;
    QDialog::closeEvent(event);
    Q_EMIT cancelled();
}

QStringList printableFiles(const QStringList& files, const DocumentTypeLists& types,
                           OfficeConverter& converter, TAbortOp& progress) {
    QStringList out;
    for (const QString& file : files) {
        const DocumentType type = GetDocumentType(file, types);
        // Only the Ole, Word and Excel types are converted; every other file passes through as it
        // is.
        if (type != DocumentType::Ole && type != DocumentType::Word && type != DocumentType::Excel) {
            out << file;
            continue;
        }
        // An empty path means the viewer has not made this document's PDF yet.
        QString pdf = converter.cachedPdf(file);
        // Once the user has cancelled, no further conversion starts, and the remaining office
        // files go on as they are.
        if (pdf.isEmpty() && !progress.aborted()) {
            progress.start(GetResString(27));
            QEventLoop loop;
            // The converter may report other documents, so only this file's result ends the wait;
            // a failure passes an empty path, which keeps the original file.
            const auto done = [&](const QString& document, const QString& result) {
                if (document == file) {
                    pdf = result;
                    loop.quit();
                }
            };
            const QMetaObject::Connection ok =
                QObject::connect(&converter, &OfficeConverter::converted, &loop, done);
            const QMetaObject::Connection failed =
                QObject::connect(&converter, &OfficeConverter::failed, &loop,
                                 [&](const QString& document, const QString&) { done(document, QString()); });
            // Cancel also ends the wait, leaving the path empty so the original file is used.
            QObject::connect(&progress, &TAbortOp::cancelled, &loop, &QEventLoop::quit);
            converter.convert(file);
            // The progress window is modal: nothing else runs while LibreOffice works.
            if (pdf.isEmpty())
                loop.exec();
            // The connections are dropped so the next file's conversion does not call this file's
            // handlers.
            QObject::disconnect(ok);
            QObject::disconnect(failed);
        }
        // For example, a converted report.doc is replaced by its PDF, while a picture or a failed
        // conversion stays as it was given.
        out << (pdf.isEmpty() ? file : pdf);
    }
    return out;
}

PrintResult runPrintJob(QPrinter& printer, const PrintRequest& request, TAbortOp& progress,
                        QList<int>* printedFiles) {
    progress.start(GetResString(27));
    // The worker thread reads the abort flag directly; it is atomic, so Cancel on the window
    // thread is seen between steps.
    const std::atomic<bool>& abort = progress.abortFlag();
    // The list is shared through a pointer, so the worker's copy of the lambda and this function
    // fill and read the same list.
    auto printed = std::make_shared<QList<int>>();
    QFutureWatcher<PrintResult> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<PrintResult>::finished, &loop, &QEventLoop::quit);
    // The guarded pointer lets queued progress updates do nothing if the window is gone by the
    // time they run.
    QPointer<TAbortOp> window(&progress);
    watcher.setFuture(QtConcurrent::run([&printer, request, &abort, printed, window] {
        return printFiles(
            printer, request,
            [&abort, window](int done, int total) {
                // For example, 3 of 8 files done gives 37.5, which rounds to 38 percent.
                const int percent = qRound(100.0 * done / total);
                QMetaObject::invokeMethod(
                    window.data(),
                    [window, percent] {
                        if (window)
                            window->setProgress(percent);
                    },
                    Qt::QueuedConnection);
                // Returning false makes printFiles mark the result as aborted and print nothing
                // further.
                return !abort;
            },
            [printed](int file) { printed->append(file); });
    }));
    // The window goes on answering while the printer works; the job reports when it is done.
    loop.exec();
    // The future has finished when the loop ends, so its result is ready without waiting.
    const PrintResult result = watcher.result();
    if (printedFiles)
        *printedFiles = *printed;
    // The window is hidden whether the job finished, failed or was cancelled.
    progress.hide();
    return result;
}

} // namespace orvo
