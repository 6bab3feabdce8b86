/*
 * Drives one scanning session from a dialog. The naming fields feed createSample, which previews
 * the next file name and decides whether Scan is enabled, and the batch reads the same naming
 * again for every page it asks for. A press of Scan checks the destination, opens a scanner
 * (choosing one first if none is remembered) and shows the scanner's settings. It then hands a
 * page-naming callback to m_batch, and each scanned page is listed, saved and advances the running
 * number. When the batch ends, the pages are either audited directly or, with splitting on, passed
 * to m_split and audited once it finishes; m_busy, m_batchFiles and m_closePending carry state
 * between these asynchronous steps, and a close requested mid-scan waits for a finished signal.
 */
#include "scan_dlg.h"

#include "form_helpers.h"

#include "app_context.h"
#include "logon_dlg.h"
#include "message_box.h"
#include "message_catalog.h"
#include "orvo_config.h"
#include "scan_options_dlg.h"
#include "scan_source_dlg.h"
#include "scan_state.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace orvo {

TScanDlg::TScanDlg(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_capture(readCaptureOptions(configIni())) {
    buildForm();
    // Scans go to a directory of the user's own; in a shared temporary directory anyone could read them.
    const QString scans = m_ctx.workspace.scanDir();
    makePrivateDir(scans);
    // Shown with native separators; nextPage converts back with fromNativeSeparators before
    // building a file path.
    edtPath->setText(QDir::toNativeSeparators(scans));
    setScanState(ScanState::Idle);
    updateSource();
    // Runs after the path is set, so the first sample name and the Scan button's state already
    // reflect the scan directory.
    CreateSample();
}

TScanDlg::~TScanDlg() {
    // finishDialog returns at once if done already ran it, so the list is saved once per showing
    // even though both done and the destructor call it.
    finishDialog();
}

void TScanDlg::buildForm() {
    setObjectName("TScanDlg");
    setWindowTitle(tr("Scan"));
    setTag(this, 12000);
    auto tagged = [this](auto* w, const char* name, int tag) {
        w->setObjectName(name);
        setTag(w, tag);
        return w;
    };
    edtPath = tagged(new QLineEdit(this), "edtPath", 0);
    edtPath->setReadOnly(true);
    btnBrowse = tagged(new QPushButton(QStringLiteral("..."), this), "btnBrowse", 0);
    btnBrowse->setToolTip(tr("Choose the directory the scans are written to"));
    edtID = tagged(new QLineEdit(this), "edtID", 0);
    cbUseADF = tagged(new QCheckBox(tr("Use &ADF"), this), "cbUseADF", 12003);
    edtStart = tagged(new QLineEdit(QStringLiteral("01"), this), "edtStart", 0);
    // Four characters when typed; pageScanned widens this as the running number grows.
    edtStart->setMaxLength(4);
    edtInc = tagged(new QLineEdit(QStringLiteral("1"), this), "edtInc", 0);
    edtInc->setMaxLength(9);
    rbSuffix = tagged(new QRadioButton(tr("Suffi&x"), this), "rbSuffix", 12006);
    rbSuffix->setChecked(true);
    rbPrefix = tagged(new QRadioButton(tr("&Prefix"), this), "rbPrefix", 12007);
    cbCleanPages = tagged(new QCheckBox(tr("C&lean pages"), this), "cbCleanPages", 30550);
    cbCleanPages->setChecked(m_capture.cleans());
    lblCleanSteps = tagged(new QLabel(this), "lblCleanSteps", 0);
    lblCleanSteps->setWordWrap(true);
    {
        // With no step configured, cleaningSteps turns all four on, so an unconfigured setup still
        // lists every step here.
        const CaptureOptions steps = cleaningSteps();
        QStringList names;
        for (const auto& [on, number] : {std::pair{steps.despeckle, 311}, std::pair{steps.deskew, 312},
                                         std::pair{steps.turnUpright, 313}, std::pair{steps.dropBlank, 314}})
            if (on)
                names << GetResString(number);
        // Catalog string 310 takes the joined step names as its argument, and 324 is the separator
        // between them.
        lblCleanSteps->setText(GetResString(310).arg(names.join(GetResString(324))));
    }
    cbSplit = tagged(new QCheckBox(tr("Split at separator s&heets"), this), "cbSplit", 30551);
    cbSplit->setChecked(m_capture.splitByBarcode);
    lblSample = tagged(new QLabel(this), "lblSample", 0);
    lblSample->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSource = tagged(new QLabel(this), "lblSource", 0);
    lblStatus = tagged(new QLabel(this), "lblStatus", 0);
    lblStatus->setWordWrap(true);
    pbScan = tagged(new QProgressBar(this), "pbScan", 0);
    pbScan->hide();
    btnSelSource = tagged(new QPushButton(tr("Select S&ource"), this), "btnSelSource", 12009);
    btnScan = tagged(new QPushButton(tr("&Scan"), this), "btnScan", 12010);
    btnScan->setDefault(true);
    btnCancelScan = tagged(new QPushButton(tr("Stop"), this), "btnCancelScan", 12012);
    btnCancelScan->setEnabled(false);
    btnClose = tagged(new QPushButton(tr("&Close"), this), "btnClose", 12011);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(taggedLabel(this, "lblPath", tr("Scan &Destination:"), 12001, btnBrowse), row, 0);
    grid->addWidget(edtPath, row, 1, 1, 3);
    grid->addWidget(btnBrowse, row++, 4);
    grid->addWidget(taggedLabel(this, "lblID", tr("&ID:"), 12002, edtID), row, 0);
    grid->addWidget(edtID, row++, 1, 1, 4);
    grid->addWidget(cbUseADF, row++, 1, 1, 4);
    grid->addWidget(taggedLabel(this, "lblStart", tr("S&tart:"), 12004, edtStart), row, 0);
    grid->addWidget(edtStart, row, 1);
    grid->addWidget(taggedLabel(this, "lblInc", tr("I&ncrement By:"), 12005, edtInc), row, 2);
    grid->addWidget(edtInc, row++, 3);
    auto* placement = new QHBoxLayout;
    placement->addWidget(rbSuffix);
    placement->addWidget(rbPrefix);
    placement->addStretch(1);
    grid->addLayout(placement, row++, 1, 1, 4);
    grid->addWidget(cbCleanPages, row++, 1, 1, 4);
    grid->addWidget(lblCleanSteps, row++, 1, 1, 4);
    grid->addWidget(cbSplit, row++, 1, 1, 4);
    grid->addWidget(taggedLabel(this, "lblFileName", tr("File Name:"), 12008, nullptr), row, 0);
    grid->addWidget(lblSample, row++, 1, 1, 4);
    grid->addWidget(taggedLabel(this, "lblScanner", tr("Scanner:"), 12013, nullptr), row, 0);
    grid->addWidget(lblSource, row++, 1, 1, 4);
    grid->addWidget(pbScan, row++, 0, 1, 5);
    grid->addWidget(lblStatus, row++, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSelSource);
    buttons->addStretch(1);
    buttons->addWidget(btnScan);
    buttons->addWidget(btnCancelScan);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Any change to a field that feeds naming() re-runs CreateSample, keeping the preview and the
    // enabled state current.
    for (QLineEdit* e : {edtPath, edtID, edtStart, edtInc})
        connect(e, &QLineEdit::textChanged, this, &TScanDlg::CreateSample);
    // Only rbPrefix is connected: both radio buttons share a parent and are auto-exclusive, so
    // switching either one toggles rbPrefix too.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{cbUseADF, rbPrefix})
        connect(b, &QAbstractButton::toggled, this, &TScanDlg::CreateSample);
    connect(btnBrowse, &QPushButton::clicked, this, &TScanDlg::btnBrowseClick);
    connect(btnSelSource, &QPushButton::clicked, this, &TScanDlg::btnSelSourceClick);
    connect(btnScan, &QPushButton::clicked, this, &TScanDlg::btnScanClick);
    // Stop cancels both the batch and the split job, so the one button works in either phase.
    connect(btnCancelScan, &QPushButton::clicked, &m_batch, &ScanBatch::cancel);
    connect(btnCancelScan, &QPushButton::clicked, &m_split, &ScanSplitJob::cancel);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Each page resets the bar to a percentage range, undoing a busy bar left by the previous
    // page.
    connect(&m_batch, &ScanBatch::pageStarted, this, [this](int page, const QString& path) {
        pbScan->setRange(0, 100);
        pbScan->setValue(0);
        lblStatus->setText(tr("Scanning page %1 into %2 ...").arg(page).arg(QDir::toNativeSeparators(path)));
    });
    connect(&m_batch, &ScanBatch::progress, this, [this](int percent) {
        if (percent < 0)
            pbScan->setRange(0, 0); // length unknown: a busy bar
        else
            pbScan->setValue(percent);
    });
    connect(&m_batch, &ScanBatch::pageScanned, this, &TScanDlg::pageScanned);
    connect(&m_batch, &ScanBatch::finished, this, &TScanDlg::batchFinished);
    // During the split the bar counts pages, not percent; 319 formats done and total, e.g. 3 and
    // 12.
    connect(&m_split, &ScanSplitJob::progress, this, [this](int done, int total) {
        pbScan->setRange(0, total);
        pbScan->setValue(done);
        lblStatus->setText(GetResString(319).arg(done).arg(total));
    });
    connect(&m_split, &ScanSplitJob::finished, this, &TScanDlg::splitFinished);
    resize(460, sizeHint().height());
}

void TScanDlg::setScanListPath(const QString& path) {
    m_list.setPath(path);
}

// No checking happens here; the scanEnabled result of createSample decides whether these values
// are usable.
ScanNaming TScanDlg::naming() const {
    ScanNaming n;
    n.destination = edtPath->text();
    n.id = edtID->text();
    n.useAdf = cbUseADF->isChecked();
    n.start = edtStart->text();
    n.increment = edtInc->text();
    n.prefix = rbPrefix->isChecked();
    return n;
}

void TScanDlg::CreateSample() {
    const ScanNaming n = naming();
    const ScanSample sample = createSample(n);
    lblSample->setText(sample.name);
    // Scan is refused both for an unusable name and while a press is being carried out.
    btnScan->setEnabled(sample.scanEnabled && !m_busy);
    // The running-number fields only matter for feeder batches, so they are enabled only when ADF
    // is ticked and nothing is running.
    for (QWidget* w : std::initializer_list<QWidget*>{edtStart, edtInc, rbSuffix, rbPrefix})
        w->setEnabled(n.useAdf && !m_busy);
}

void TScanDlg::showEvent(QShowEvent* event) {
    // Showing the same dialog object again clears m_closed, so the next close runs finishDialog
    // and saves the list again.
    m_closed = false;
    setScanState(ScanState::Idle);
    QDialog::showEvent(event);
}

void TScanDlg::done(int result) {
    // A running batch or split is not dropped: the close is recorded, both jobs are cancelled and
    // the dialog stays open; batchFinished or splitFinished then calls closeIfPending, which comes
    // back here with the stored result.
    if (m_batch.isRunning() || m_split.isRunning()) {
        m_closePending = true;
        m_closeResult = result;
        lblStatus->setText(tr("Stopping the scanner ..."));
        m_batch.cancel();
        m_split.cancel();
        return;
    }
    // finishDialog runs first, so the state is Closed and the list saved before the dialog hides.
    finishDialog();
    QDialog::done(result);
}

void TScanDlg::finishDialog() {
    if (m_closed)
        return;
    m_closed = true;
    setScanState(ScanState::Closed);
    m_list.save();
}

void TScanDlg::btnBrowseClick() {
    // Starts from the current path; a cancelled chooser returns an empty string, which leaves the
    // field as it is.
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Scan Destination"), edtPath->text());
    if (!dir.isEmpty())
        edtPath->setText(QDir::toNativeSeparators(dir));
}

void TScanDlg::updateSource() {
    // Without an open session the remembered source is shown, which is the device
    // ensureScannerOpen would try.
    const QString device = m_session.isOpen() ? m_session.deviceName() : rememberedScanSource();
    lblSource->setText(device.isEmpty() ? tr("(none chosen)") : device);
}

bool TScanDlg::openScanner(const QString& device) {
    QString error;
    bool opened = false;
    {
        // The wait cursor lives only for the open call, so it is gone before any warning box
        // appears.
        WaitCursor wait;
        opened = m_session.open(device, &error);
    }
    updateSource();
    if (!opened)
        catalogDetailBox(this, 131, device + QStringLiteral(": ") + error, QMessageBox::Warning);
    return opened;
}

bool TScanDlg::chooseSource() {
    setScanState(ScanState::ChoosingSource);
    const QString current = m_session.isOpen() ? m_session.deviceName() : rememberedScanSource();
    QString device;
    {
        // Scoped so the source dialog is destroyed before a scanner is opened or a warning shown.
        TScanSourceDlg dlg(m_session, current, this);
        if (dlg.exec() == QDialog::Accepted)
            device = dlg.selectedDevice();
    }
    // Cancelling the chooser leaves device empty, and the result is then just whether a scanner
    // was already open.
    bool opened = m_session.isOpen();
    if (!device.isEmpty()) {
        // The choice is remembered before opening is tried, whether or not the open then succeeds.
        rememberScanSource(device);
        // Reopening the scanner that is already open would throw away the settings made so far.
        opened = device == m_session.deviceName() || openScanner(device);
    }
    updateSource();
    // Back to Idle even when opening failed; btnScanClick then stops at its ensureScannerOpen
    // check.
    setScanState(ScanState::Idle);
    return opened;
}

void TScanDlg::btnSelSourceClick() {
    chooseSource();
}

bool TScanDlg::ensureScannerOpen() {
    if (m_session.isOpen())
        return true;
    const QString device = rememberedScanSource();
    // Without a chosen scanner the choice comes first, as it would on the first scan anywhere.
    return device.isEmpty() ? chooseSource() : openScanner(device);
}

void TScanDlg::btnScanClick() {
    // Both conditions are checked again here instead of relying on the button's enabled state.
    if (m_busy || !createSample(naming()).scanEnabled)
        return;
    const QFileInfo dir(edtPath->text());
    // The destination must be an existing, writable directory; otherwise message 132 names it and
    // nothing starts.
    if (!dir.isDir() || !dir.isWritable()) {
        catalogDetailBox(this, 132, edtPath->text(), QMessageBox::Warning);
        return;
    }
    // Opening may show the source chooser or a warning; false means there is no scanner, and the
    // press ends here.
    if (!ensureScannerOpen())
        return;
    // The scanner's own settings, every time, as a scanner's own interface would show them.
    {
        TScanOptionsDlg options(m_session, this);
        // Cancelling the settings dialog abandons the press before any batch state is touched.
        if (options.exec() != QDialog::Accepted)
            return;
    }
    // Only a numbered batch takes every sheet of the feeder; otherwise one press gives one file.
    const bool feeder = cbUseADF->isChecked() && m_session.feederSelected();
    // The steps come from cleaningSteps, so ticking the box with nothing configured runs every
    // step.
    m_batch.setCleaning(cbCleanPages->isChecked()
                            ? std::optional(cleanOptions(cleaningSteps(), cleaningWorkDir()))
                            : std::nullopt);
    // Emptied before starting, so pageScanned collects only this batch's pages for the split.
    m_batchFiles.clear();
    setScanState(ScanState::Scanning);
    // The controls are locked before start, so they are already disabled when the first page is
    // scanned.
    setBusy(true);
    // The batch calls nextPage for each page's file; m_batch is a member, so the captured this
    // lives as long as the batch.
    m_batch.start(feeder, [this](QString* path, bool* replace) { return nextPage(path, replace); });
}

bool TScanDlg::nextPage(QString* path, bool* replace) {
    // Read afresh for every page: pageScanned has advanced edtStart since the previous one, so
    // each call yields the next numbered name.
    const ScanNaming n = naming();
    const ScanSample sample = createSample(n);
    // Returning false declines the page, so an unusable name gives the batch no path.
    if (!sample.scanEnabled)
        return false;
    *path = scanFilePath(QDir::fromNativeSeparators(n.destination), sample.name);
    *replace = false;
    // An existing file is replaced only after a Yes; the box defaults to No, and any other answer
    // declines the page with replace left false.
    if (QFileInfo::exists(*path)) {
        if (catalogDetailBox(this, 133, QDir::toNativeSeparators(*path), QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
        *replace = true;
    }
    return true;
}

CaptureOptions TScanDlg::cleaningSteps() const {
    CaptureOptions steps = m_capture;
    // Only the copy is changed, so m_capture keeps the configured flags.
    if (!steps.cleans())
        steps.despeckle = steps.deskew = steps.turnUpright = steps.dropBlank = true;
    return steps;
}

QString TScanDlg::cleaningWorkDir() {
    // Created on first need; if the temporary directory cannot be made private, m_work stays empty
    // and the next call tries again.
    if (!m_work && makePrivateDir(m_ctx.workspace.temp))
        m_work = std::make_unique<ProcessWorkDir>(m_ctx.workspace.temp, QStringLiteral("scan"));
    return m_work && m_work->isValid() ? m_work->path() : QString(); // else the system's
}

void TScanDlg::pageScanned(const QString& path) {
    m_list.append(path);
    // Saved after every page, so the list already holds the scanned pages if the batch later fails
    // or the dialog is closed.
    m_list.save();
    const QString next = advanceRunningNumber(edtStart->text(), edtInc->text());
    // The field takes four digits when typed, but a running number may outgrow them; cutting it
    // would give the next pages the names of earlier ones.
    edtStart->setMaxLength(qMax(4, int(next.size())));
    // E.g. a next value of 10000 raises the limit to five before the text is set, so setText does
    // not cut it to 1000.
    edtStart->setText(next);
    // A batch to be cut is recorded by the files it leaves.
    if (cbSplit->isChecked())
        m_batchFiles << path;
    else
        auditScans({path});
}

void TScanDlg::auditScans(const QStringList& files) {
    // One ScanDocument audit record per file; an empty list records nothing.
    for (const QString& file : files)
        m_ctx.audit.AppendAuditRecord(audit::ScanDocument, QString(), 0, file);
}

void TScanDlg::batchFinished(ScanBatch::Outcome outcome, const QString& error) {
    const int pages = m_batch.pagesScanned();
    QStringList status;
    switch (outcome) {
    case ScanBatch::Outcome::Done:
    // Done and Stopped get the same message; NoDocuments adds none here and is reported by a box
    // further down.
    case ScanBatch::Outcome::Stopped:
        status << tr("%n page(s) scanned.", nullptr, pages);
        break;
    case ScanBatch::Outcome::Cancelled:
        status << tr("Scan stopped; %n page(s) scanned.", nullptr, pages);
        break;
    case ScanBatch::Outcome::NoDocuments:
        break;
    case ScanBatch::Outcome::Failed:
        status << tr("The scan failed after %n page(s).", nullptr, pages);
        break;
    }
    // The cleaning summary follows the outcome text; empty parts are removed so the join leaves no
    // doubled spaces.
    status << scanCaptureSummary(m_batch.cleaning(), nullptr);
    status.removeAll(QString());
    m_batchStatus = status.join(QLatin1Char(' '));
    // m_batchFiles holds pages only when splitting was ticked; otherwise the pages were already
    // audited one by one in pageScanned.
    if (!m_batchFiles.isEmpty()) {
        // Only a batch that ended as the user meant is cut; otherwise its pages stay as scanned.
        if (outcome == ScanBatch::Outcome::Done && !m_closePending && startSplit())
            return;
        // Note 322 marks a batch left uncut because it ended another way or a close was waiting;
        // when startSplit itself fails it has added 321 instead.
        if (outcome != ScanBatch::Outcome::Done || m_closePending)
            m_batchStatus += QLatin1Char(' ') + GetResString(322);
        auditScans(m_batchFiles);
        m_batchFiles.clear();
    }
    setBusy(false);
    setScanState(ScanState::Idle);
    lblStatus->setText(m_batchStatus);
    // Boxes are skipped when a close is pending, so the close is not held up by a message.
    if (!m_closePending && outcome == ScanBatch::Outcome::NoDocuments)
        catalogMessageBox(this, 134, QMessageBox::Information);
    if (!m_closePending && outcome == ScanBatch::Outcome::Failed)
        catalogDetailBox(this, 135, error, QMessageBox::Warning);
    // Last step, so a deferred close happens only after status and state are settled.
    closeIfPending();
}

bool TScanDlg::startSplit() {
    QString error;
    // Documents go to the directory of the first page; the only caller checks that pages are
    // present, so first() is valid.
    if (!m_split.start(m_batchFiles, m_capture.split, QFileInfo(m_batchFiles.first()).path(), &error)) {
        // On failure the batch stays uncut: 321 is added to the status, and batchFinished goes on
        // to audit the pages as scanned.
        m_batchStatus += QLatin1Char(' ') + GetResString(321);
        catalogDetailBox(this, 321, error, QMessageBox::Warning);
        return false;
    }
    // The bar now counts pages of the split, e.g. 0 of 12 for a twelve-page batch.
    pbScan->setRange(0, int(m_batchFiles.size()));
    pbScan->setValue(0);
    lblStatus->setText(GetResString(319).arg(0).arg(m_batchFiles.size()));
    return true;
}

void TScanDlg::splitFinished(const StackCut& cut) {
    // Starts as the scanned pages, so a failed or cancelled cut still audits the files on disk.
    QStringList files = m_batchFiles;
    QString problem;
    if (cut.ok()) {
        const PlacedDocuments placed = placeScannedDocuments(
            cut, m_batchFiles, m_capture.split.labelTarget == LabelTarget::Name, [this](const QString& path) {
                return catalogDetailBox(this, 133, QDir::toNativeSeparators(path), QMessageBox::Question,
                                        QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No) == QMessageBox::Yes;
            });
        files = placed.files;
        // The page entries in the scan list are swapped for the placed documents and saved at
        // once.
        m_list.replace(m_batchFiles, files);
        m_list.save();
        m_batchStatus = QStringList({m_batchStatus, scanCaptureSummary({}, &cut)}).join(QLatin1Char(' '));
        // placed.error can be set even though the cut worked; it is reported like a cut error.
        problem = placed.error;
    } else if (m_split.wasCancelled()) {
        // A cancelled cut gets note 320 and is not treated as a problem, so no warning box
        // follows.
        m_batchStatus += QLatin1Char(' ') + GetResString(320);
    } else {
        problem = cut.error;
    }
    // The split's work files are discarded on every outcome.
    m_split.discardWork();
    if (!problem.isEmpty()) {
        qCWarning(lcScan) << "batch not cut into documents:" << problem;
        m_batchStatus += QLatin1Char(' ') + GetResString(321) + QLatin1Char(' ') + problem;
    }
    // Audits the placed documents when the cut worked, otherwise the original pages.
    auditScans(files);
    m_batchFiles.clear();
    setBusy(false);
    setScanState(ScanState::Idle);
    lblStatus->setText(m_batchStatus);
    if (!problem.isEmpty() && !m_closePending)
        catalogDetailBox(this, 321, problem, QMessageBox::Warning);
    closeIfPending();
}

void TScanDlg::closeIfPending() {
    if (m_closePending) {
        // Cleared before done runs again, so the re-entered done finds no pending close; if a job
        // were still running it would set the flag again.
        m_closePending = false;
        done(m_closeResult);
    }
}

void TScanDlg::setBusy(bool busy) {
    // Set first because CreateSample at the end reads m_busy to enable Scan and the numbering
    // fields.
    m_busy = busy;
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtID, cbUseADF, btnBrowse, btnSelSource, cbCleanPages, cbSplit})
        w->setEnabled(!busy);
    // Stop is usable only while busy, and the progress bar is shown only then.
    btnCancelScan->setEnabled(busy);
    pbScan->setVisible(busy);
    CreateSample();
}

} // namespace orvo
