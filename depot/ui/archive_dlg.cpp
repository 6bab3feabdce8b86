/*
 * Runs a dialog that stores a list of local files as new documents in a folder chosen from a tree.
 * The tree offers only folders the user may archive into. A drop on a folder, the Store button and
 * Enter in the tree all lead to ArchiveFiles. ArchiveFiles builds a fresh Depot, Importer and
 * ImportPipeline for each run and starts it. While a run goes on, m_importing blocks a second
 * start and setRunning locks the controls. The pipeline's per-file signals mark the listed entries
 * in order, and importFinished reports, may remove stored entries, emits archived and closes if a
 * close was asked meanwhile.
 */
#include "archive_dlg.h"

#include "app_context.h"
#include "archive_label_folders.h"
#include "depot.h"
#include "document_type.h"
#include "folder_pane.h"
#include "folder_tree.h"
#include "form_helpers.h"
#include "imaging.h"
#include "import_report.h"
#include "importer.h"
#include "ini_file.h"
#include "message_catalog.h"
#include "orvo_config.h"
#include "rights.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>

namespace orvo {

namespace {

// A one-line label that shortens its text in the middle instead of widening the dialog; the
// whole text stays in the tool tip.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent) : QLabel(parent) {
        // An Ignored horizontal policy lets the layout give the label less width than its full
        // text would need, so a long path cannot set the dialog's minimum width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text) {
        // The full text is kept apart because setText below replaces the shown text with the
        // shortened one.
        m_full = text;
        setToolTip(text);
        updateText();
    }

protected:
    // The shortened text depends on the width, so it is rebuilt after every resize.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        updateText();
    }

private:
    void updateText() {
        // The width passed to elidedText is clamped at zero.
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, qMax(0, contentsRect().width())));
    }
    QString m_full;
};

} // namespace

TArchiveDlg::TArchiveDlg(AppContext& ctx, const RightsMap& rights, const QStringList& files, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_rights(rights), m_defaults(readCaptureOptions(configIni())) {
    setObjectName("TArchiveDlg");
    setTag(this, 4000);
    setWindowTitle(tr("Archive"));

    tvArchive = new FolderPane(this);
    tvArchive->setObjectName("tvArchive");
    tvArchive->setEditable(false);
    tvArchive->setAcceptsDrops(true);
    // Only the folders the user may archive into, with their drawers, are offered.
    tvArchive->fill(foldersWithRight(ctx.db, rights, right::ArchiveIntoFolder));
    tvArchive->expandAll();

    // m_dir is the directory of the first file, or empty without files. Add Files starts there,
    // and the label returns to it when a run ends.
    m_dir = files.isEmpty() ? QString() : QFileInfo(files.first()).absolutePath();
    lblDir = new ElidedLabel(this);
    lblDir->setObjectName("lblDir");
    showDir(m_dir);
    lbFiles = new QListWidget(this);
    lbFiles->setObjectName("lbFiles");
    lbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbFiles->setDragEnabled(true);
    lbFiles->setDragDropMode(QAbstractItemView::DragOnly);
    // addFiles selects every new entry, so Store works at once on all the files the dialog was
    // opened with.
    addFiles(files);
    imgPreview = new QLabel(this);
    imgPreview->setObjectName("imgPreview");
    imgPreview->setMinimumSize(200, 200);
    imgPreview->setAlignment(Qt::AlignCenter);
    cbRemove = new QCheckBox(tr("Remove After Archiving"), this);
    cbRemove->setObjectName("cbRemove");
    setTag(cbRemove, 4001);
    cbRemove->setChecked(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setValue(0);
    // Shows progress as "done / total", for example "3 / 8".
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    btnAddFiles = new QPushButton(tr("&Add Files ..."), this);
    btnAddFiles->setObjectName("btnAddFiles");
    setTag(btnAddFiles, 4004);
    btnStore = new QPushButton(tr("&Store in Folder"), this);
    btnStore->setObjectName("btnStore");
    setTag(btnStore, 30009);
    // Enter stores, wherever the focus is in the dialog.
    btnStore->setDefault(true);
    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName("btnClose");
    setTag(btnClose, 4002);
    lblStatus = new QLabel(tr("  Drag file(s) and drop them on a folder to archive, or select a folder and "
                              "press Store in Folder"),
                           this);
    lblStatus->setObjectName("lblStatus");
    setTag(lblStatus, 4003);
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* middle = new QWidget(this);
    auto* middleLayout = new QGridLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addWidget(lblDir, 0, 0);
    middleLayout->addWidget(lbFiles, 1, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvArchive);
    split->addWidget(middle);
    split->addWidget(imgPreview);
    auto* layout = new QGridLayout(this);
    layout->addWidget(split, 0, 0, 1, 5);
    layout->addWidget(cbRemove, 1, 0);
    layout->addWidget(ProgressBar1, 1, 1);
    layout->addWidget(btnAddFiles, 1, 2);
    layout->addWidget(btnStore, 1, 3);
    layout->addWidget(btnClose, 1, 4);
    layout->addWidget(createSwitches(), 2, 0, 1, 5);
    layout->addWidget(lblStatus, 3, 0, 1, 5);
    layout->setRowStretch(0, 1);
    resize(820, 480);

    connect(lbFiles, &QListWidget::itemClicked, this, &TArchiveDlg::lbFilesClick);
    // A drop starts the run directly. Its false result is not shown, unlike the Store button's.
    connect(tvArchive, &FolderPane::droppedOnFolder, this, [this](int folderId) { ArchiveFiles(folderId); });
    // The filter catches Enter before the tree handles it; see eventFilter.
    tvArchive->installEventFilter(this);
    connect(btnStore, &QPushButton::clicked, this, &TArchiveDlg::btnStoreClick);
    connect(btnClose, &QPushButton::clicked, this, &TArchiveDlg::btnCloseClick);
    connect(btnAddFiles, &QPushButton::clicked, this, &TArchiveDlg::btnAddFilesClick);
}

TArchiveDlg::~TArchiveDlg() = default;

// Builds one check box per row of the table and writes each pointer through `box` into its member.
// This lets chosenOptions and setRunning reach the boxes later. Each box starts from the matching
// field of m_defaults.
QGroupBox* TArchiveDlg::createSwitches() {
    gbCapture = new QGroupBox(tr("Pages"), this);
    gbCapture->setObjectName("gbCapture");
    setTag(gbCapture, 30530);
    auto* row = new QHBoxLayout(gbCapture);
    const struct {
        QCheckBox** box;
        const char* name;
        const char* text;
        int tag;
        bool on;
    } switches[] = {
        {&cbDespeckle, "cbDespeckle", "Remove s&pecks", 30531, m_defaults.despeckle},
        {&cbDeskew, "cbDeskew", "S&traighten", 30532, m_defaults.deskew},
        {&cbTurnUpright, "cbTurnUpright", "Turn &upright", 30533, m_defaults.turnUpright},
        {&cbDropBlank, "cbDropBlank", "Drop &blank pages", 30534, m_defaults.dropBlank},
        {&cbSplit, "cbSplit", "Split at separator s&heets", 30535, m_defaults.splitByBarcode},
    };
    for (const auto& s : switches) {
        *s.box = new QCheckBox(tr(s.text), gbCapture);
        (*s.box)->setObjectName(QLatin1String(s.name));
        setTag(*s.box, s.tag);
        (*s.box)->setChecked(s.on);
        row->addWidget(*s.box);
    }
    // The stretch keeps the boxes packed to the left.
    row->addStretch();
    return gbCapture;
}

CaptureOptions TArchiveDlg::chosenOptions() const {
    // Starting from a copy keeps every field without a switch at Setup's value, for example
    // `duplicates`, which ArchiveFiles reads. Only the five switches override.
    CaptureOptions o = m_defaults;
    o.despeckle = cbDespeckle->isChecked();
    o.deskew = cbDeskew->isChecked();
    o.turnUpright = cbTurnUpright->isChecked();
    o.dropBlank = cbDropBlank->isChecked();
    o.splitByBarcode = cbSplit->isChecked();
    return o;
}

void TArchiveDlg::setRunning(bool running) {
    // m_importing also makes btnStoreClick and ArchiveFiles return at once, and turns reject into
    // a cancel.
    m_importing = running;
    // Nothing may be dragged out of the list or dropped on the tree while its entries are in use,
    // and the switches hold for the whole run.
    lbFiles->setDragEnabled(!running);
    tvArchive->setAcceptsDrops(!running);
    btnAddFiles->setEnabled(!running);
    btnStore->setEnabled(!running);
    gbCapture->setEnabled(!running);
}

void TArchiveDlg::addFiles(const QStringList& files) {
    // Each entry shows the file name, keeps the absolute path under Qt::UserRole for the preview,
    // ArchiveFiles and fileDone, and is selected. Entries already listed keep their state. The
    // same file added twice gives two entries.
    for (const QString& f : files) {
        auto* item = new QListWidgetItem(QFileInfo(f).fileName(), lbFiles);
        item->setData(Qt::UserRole, QFileInfo(f).absoluteFilePath());
        item->setToolTip(QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath()));
        item->setSelected(true);
    }
}

void TArchiveDlg::btnAddFilesClick() {
    QFileDialog chooser(this, tr("Add Files"), m_dir);
    chooser.setFileMode(QFileDialog::ExistingFiles);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QStringList files = chooser.selectedFiles();
    // m_dir is taken from the first chosen file only when it was still empty, that is, when the
    // dialog opened without files.
    if (!files.isEmpty() && m_dir.isEmpty())
        showDir(m_dir = QFileInfo(files.first()).absolutePath());
    addFiles(files);
}

void TArchiveDlg::lbFilesClick() {
    QListWidgetItem* item = lbFiles->currentItem();
    // The thumbnail is asked for at 200, the preview's minimum size. Without a current item a null
    // image is set, which clears the preview.
    const QImage preview = item ? imaging::loadThumbnail(item->data(Qt::UserRole).toString(), 200) : QImage();
    imgPreview->setPixmap(QPixmap::fromImage(preview));
}

void TArchiveDlg::showDir(const QString& path) {
    // lblDir is created as an ElidedLabel in the constructor, and this cast relies on that.
    static_cast<ElidedLabel*>(lblDir)->setFullText(QDir::toNativeSeparators(path));
}

void TArchiveDlg::btnStoreClick() {
    // The checks run in order: a running import (silently ignored), no folder highlighted (a
    // negative id), no file selected. After those, ArchiveFiles can fail only when the document
    // type lists cannot be read, and message 212 reports that.
    if (m_importing)
        return;
    const int folderId = tvArchive->selectedFolderId();
    if (folderId < 0) {
        lblStatus->setText(GetResString(209));
        return;
    }
    if (lbFiles->selectedItems().isEmpty()) {
        lblStatus->setText(GetResString(210));
        return;
    }
    if (!ArchiveFiles(folderId))
        lblStatus->setText(GetResString(212));
}

bool TArchiveDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvArchive && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter store. Returning true keeps the tree from
        // also handling the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnStoreClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TArchiveDlg::btnCloseClick() {
    reject();
}

void TArchiveDlg::reject() {
    // A running import stops after the document it is storing; the dialog closes when it has.
    if (m_importing) {
        m_closeWhenDone = true;
        // m_pipeline is set whenever m_importing is true, because ArchiveFiles creates it before
        // setRunning(true).
        m_pipeline->cancel();
    } else {
        QDialog::reject();
    }
}

bool TArchiveDlg::ArchiveFiles(int folderId) {
    if (m_importing)
        return false;
    QStringList files;
    m_running.clear();
    // Files and m_running are filled in the same list order. fileDone relies on this when it
    // counts through m_running.
    for (int row = 0; row < lbFiles->count(); ++row) {
        QListWidgetItem* item = lbFiles->item(row);
        if (!item->isSelected())
            continue;
        files << item->data(Qt::UserRole).toString();
        m_running << item;
    }
    const auto types = readDocumentTypeLists(m_ctx.db);
    if (files.isEmpty() || !types)
        return false;
    // The old pipeline is released first, since it was built on the importer that is replaced
    // below.
    m_pipeline.reset();
    m_depot = std::make_unique<Depot>(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    // The last argument joins catalog string 38, a colon and the user's name.
    m_importer = std::make_unique<Importer>(*m_depot, m_ctx.workspace, *types, m_ctx.settings.ISize,
                                            GetResString(38) + ':' + m_ctx.user.name);
    const CaptureOptions options = chosenOptions();
    m_importer->cleanPages(options);
    // Possible duplicates are looked for only in folders the user may view.
    m_importer->recogniseDuplicates(options.duplicates, m_rights,
                                    foldersWithRight(m_ctx.db, m_rights, right::ViewFolder));
    m_importer->chooseLabelledFolders(archiveLabelFolders(m_ctx.db, m_rights));
    m_pipeline = std::make_unique<ImportPipeline>(*m_importer);
    connect(m_pipeline.get(), &ImportPipeline::progress, this, [this](int done, int total) {
        // The range follows the pipeline's own total, which replaces the file count set before the
        // start.
        ProgressBar1->setRange(0, total);
        ProgressBar1->setValue(done);
    });
    connect(m_pipeline.get(), &ImportPipeline::stored, this,
            [this](const QString& file, int, bool noThumbnail) {
                // Files stored without a thumbnail are noted, and the notes are added to the
                // report at the end.
                if (noThumbnail)
                    m_notes << QFileInfo(file).fileName() + ": " + GetResString(59);
            });
    // A file is done once something of it went in, or nothing of it was refused (a blank page).
    connect(m_pipeline.get(), &ImportPipeline::fileDone, this,
            [this](const QString&, int stored, int refused) { fileDone(stored > 0 || refused == 0); });
    connect(m_pipeline.get(), &ImportPipeline::finished, this, &TArchiveDlg::importFinished);
    // The controls are locked before start, so nothing can change the list while the pipeline
    // reads it.
    setRunning(true);
    m_done = 0;
    // The folder name is taken now, because archived() reports it only after the run.
    m_folderName = tvArchive->findFolder(folderId).data().toString();
    m_notes.clear();
    ProgressBar1->setRange(0, int(files.size()));
    ProgressBar1->setValue(0);
    lblStatus->setText(tr("Archiving %1 file(s) ...").arg(files.size()));
    // The label shows the first file's path until fileDone moves it on.
    showDir(files.first());
    m_pipeline->start(files, folderId);
    return true;
}

void TArchiveDlg::fileDone(bool stored) {
    // Entries are done in list order; a refused one stays listed, to be tried again.
    QListWidgetItem* item = m_running.value(m_done++);
    if (item && stored)
        item->setData(Qt::UserRole + 1, true);
    // The label names the file being stored now.
    if (QListWidgetItem* next = m_running.value(m_done))
        showDir(next->data(Qt::UserRole).toString());
}

void TArchiveDlg::importFinished(const ImportSummary& summary) {
    setRunning(false);
    // The label goes back to the directory shown before the run.
    showDir(m_dir);
    QStringList lines;
    lines << (summary.cancelled ? tr("Stopped: %1 of %2 file(s) stored.") : tr("%1 of %2 file(s) stored."))
                 .arg(summary.stored.size())
                 .arg(summary.total);
    lines << importCaptureLines(summary);
    // Long lists are cut: the label is no place for hundreds of lines.
    constexpr int kShown = 10;
    const QStringList details = importFileDetails(summary) + m_notes;
    // With 25 detail lines, the first 10 are shown, followed by "... and 15 more". The tool tip
    // holds all 25.
    lines << details.mid(0, kShown);
    if (details.size() > kShown)
        lines << tr("... and %1 more").arg(details.size() - kShown);
    lblStatus->setText(lines.join('\n'));
    lblStatus->setToolTip(details.join('\n'));
    if (cbRemove->isChecked()) {
        // Only entries marked by fileDone are deleted, which also takes them out of the list.
        // Refused entries stay for another try.
        for (QListWidgetItem* item : std::as_const(m_running))
            if (item->data(Qt::UserRole + 1).toBool())
                delete item;
        imgPreview->clear();
    }
    // The pointers are dropped so no later call reaches deleted entries.
    m_running.clear();
    Q_EMIT archived(summary, m_folderName);
    // The close asked for during the run happens only after archived() has been emitted.
    if (m_closeWhenDone)
        QDialog::reject();
}

} // namespace orvo
