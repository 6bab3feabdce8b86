/*
 * Runs a dialog that writes a list of export items into a directory, in a chosen picture format or
 * as PDF, on a worker thread. One radio button is built per entry of pictureExport::kFormats, with
 * its save code as id, plus a PDF button with kPdfId. Export checks the directory, disables the
 * inputs and hands runExport to QtConcurrent, watched by m_watcher. Progress and each written file
 * come back as queued calls guarded by a QPointer. m_cancel is the stop flag shared with the
 * worker; finishExport reports failures and closes the dialog.
 */
#include "export_graphics_dlg.h"

#include "form_helpers.h"
#include "message_box.h"
#include "message_catalog.h"
#include "picture_export.h"
#include "process_queue.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvo {

namespace {
// The button id of the PDF beside the picture formats' save codes.
constexpr int kPdfId = 1000;
} // namespace

TExportDlg::TExportDlg(QList<ExportItem> items, int jpegQuality,
                       std::function<void(const ExportItem&, const QString&)> exported, QWidget* parent)
    : QDialog(parent), m_items(std::move(items)), m_quality(jpegQuality), m_exported(std::move(exported)) {
    setObjectName("TExportDlg");
    setTag(this, 2470);
    setWindowTitle(tr("Export"));
    auto* group = tagged(new QGroupBox(tr("Format"), this), 2471);
    // The group is kept so the format choice can be disabled during a run.
    m_formatBox = group;
    auto* grid = new QGridLayout(group);
    m_formats = new QButtonGroup(this);
    int k = 0;
    for (const auto& f : pictureExport::kFormats) {
        auto* b = new QRadioButton(QString::fromLatin1(f.caption), group);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(k + 1));
        // The button id is the format's save code, and caption() and the request read it back from
        // there.
        m_formats->addButton(b, f.code);
        // Three buttons per row: the seventh format (k = 6) goes to row 2, column 0.
        grid->addWidget(b, k / 3, k % 3);
        b->setChecked(f.code == 21); // JPG
        ++k;
    }
    // Each document as one PDF whose words can be found: its own row under the pictures' formats.
    auto* pdf = tagged(new QRadioButton(QString::fromLatin1(kPdfCaption), group), 30670);
    pdf->setObjectName(QStringLiteral("RadioButton%1").arg(k + 1));
    pdf->setToolTip(tr("Each document as one PDF: pictures with their words read by OCR, so that they can "
                       "be found and selected; office documents as they print"));
    m_formats->addButton(pdf, kPdfId);
    // (k + 2) / 3 is the number of rows the formats filled, so the PDF row is the next free one:
    // row 3 for 7 formats, row 2 for 6.
    grid->addWidget(pdf, (k + 2) / 3, 0, 1, 3);
    edtExportDir = new QLineEdit(defaultDirectory(), this);
    edtExportDir->setObjectName("edtExportDir");
    auto* pick = m_pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName("btnPickDir");
    pick->setToolTip(tr("Choose the export directory"));
    pick->setAccessibleName(pick->toolTip());
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(taggedLabel(this, "lblExportDir", tr("Export &Directory"), 2472, edtExportDir));
    dirRow->addWidget(edtExportDir, 1);
    dirRow->addWidget(pick);
    auto* buttons = new QDialogButtonBox(this);
    // Only btnExportClick is connected, not the box's accepted signal, so Export does not close
    // the dialog before the work is done.
    auto* exportButton = m_exportButton =
        tagged(buttons->addButton(tr("&Export"), QDialogButtonBox::AcceptRole), 2473);
    exportButton->setObjectName("btnExport");
    exportButton->setDefault(true);
    tagged(buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole), 2474)->setObjectName("btnCancel");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setAccessibleName(windowTitle());
    ProgressBar1->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(dirRow);
    layout->addWidget(ProgressBar1);
    layout->addWidget(buttons);
    connect(pick, &QPushButton::clicked, this, &TExportDlg::btnPickDirClick);
    connect(exportButton, &QPushButton::clicked, this, &TExportDlg::btnExportClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &TExportDlg::reject);
    // The worker's end always passes through finishExport, whether the run completed or was
    // cancelled.
    connect(&m_watcher, &QFutureWatcher<ExportRunResult>::finished, this, &TExportDlg::finishExport);
}

TExportDlg::~TExportDlg() {
    // The worker reports to this window: it stops before the window goes.
    m_cancel = true;
    m_watcher.waitForFinished();
}

QString TExportDlg::defaultDirectory() {
    return QDir::home().filePath(QStringLiteral("Orvo_Export"));
}

QString TExportDlg::caption() const {
    QAbstractButton* chosen = m_formats->checkedButton();
    // The PDF choice uses kPdfCaption. Any other choice uses its button text, which is the
    // format's caption.
    return m_formats->id(chosen) == kPdfId ? QString::fromLatin1(kPdfCaption) : chosen->text();
}

void TExportDlg::btnPickDirClick() {
    // A cancelled chooser returns an empty string, and the field is left as it was.
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Export Directory"), edtExportDir->text());
    if (!dir.isEmpty())
        edtExportDir->setText(QDir::toNativeSeparators(dir));
}

bool TExportDlg::CheckOutputDir() {
    const QString dir = edtExportDir->text().trimmed();
    // The directory must exist and take files, not only look as if it did.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".orvo-export-XXXXXX")));
    // The steps run in order: an empty name fails, mkpath creates any missing parents, then
    // opening the probe proves files can be written. Any failure shows message 33.
    if (!dir.isEmpty() && QDir().mkpath(dir) && probe.open())
        return true;
    catalogMessageBox(this, 33, QMessageBox::Critical);
    return false;
}

bool TExportDlg::ExportGraphicsFiles() {
    if (running() || !CheckOutputDir())
        return false;
    ExportRequest request;
    request.directory = edtExportDir->text().trimmed();
    request.caption = caption();
    request.jpegQuality = m_quality;
    request.pdf = m_pdf;
    // The PDF settings take the dialog's JPEG quality too.
    request.pdf.jpegQuality = m_quality;
    // The flag is cleared before the start, so an earlier stop request cannot end this run.
    m_cancel = false;
    // The inputs are not enabled again afterwards, because finishExport closes the dialog.
    for (QWidget* w : QList<QWidget*>{m_formatBox, edtExportDir, m_pick, m_exportButton})
        w->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // The worker reports through queued calls: each written file is recorded here, on the window's
    // thread, as soon as it is complete.
    QPointer<TExportDlg> self(this);
    // The worker gets the list captured by value and a pointer to m_cancel. The destructor waits
    // for the worker, so the pointer stays valid while it runs.
    const QList<ExportItem> items = m_items;
    m_watcher.setFuture(QtConcurrent::run([self, items, request, cancel = &m_cancel] {
        return runExport(
            items, request, *cancel,
            [self](int percent) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, percent] {
                        if (self)
                            self->ProgressBar1->setValue(percent);
                    },
                    Qt::QueuedConnection);
            },
            [self](int item, const QString& target) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, item, target] {
                        // `item` is an index into the order of the list handed to the worker,
                        // which is also the order of m_items.
                        if (self && self->m_exported)
                            self->m_exported(self->m_items.at(item), target);
                    },
                    Qt::QueuedConnection);
            });
    }));
    return true;
}

void TExportDlg::finishExport() {
    const ExportRunResult result = m_watcher.result();
    ProgressBar1->hide();
    if (!result.failed.isEmpty())
        catalogDetailBox(this, 370, result.failed.join(u'\n'), QMessageBox::Warning);
    Q_EMIT exportFinished();
    // A cancelled run closes as Rejected, and any other as Accepted, even when some files failed.
    done(result.cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void TExportDlg::reject() {
    if (running()) {
        m_cancel = true; // the dialog closes when the worker has stopped
        return;
    }
    QDialog::reject();
}

void TExportDlg::btnExportClick() {
    // An unusable directory leaves the dialog open for another one.
    ExportGraphicsFiles();
}

} // namespace orvo
