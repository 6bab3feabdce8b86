/*
 * Runs the archive dialog. The given files are listed by bare name under the first file's
 * directory (m_dir), and each path is rebuilt from it. Dropping on a folder of the rights-filtered
 * tree imports the selected files one by one through Importer. ArchiveFiles, reject and the drop
 * handler share m_importing, m_stop and m_closeWhenDone. So a close during an import waits for the
 * current file, restores the widgets, and then closes the dialog.
 */
#include "archive_dlg.h"

#include "app_context.h"
#include "depot.h"
#include "document_type.h"
#include "folder_pane.h"
#include "folder_tree.h"
#include "imaging.h"
#include "importer.h"
#include "message_catalog.h"
#include "rights.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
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
    // The Ignored horizontal policy lets the layout make the label narrower than its text, which
    // is then elided to fit.
    explicit ElidedLabel(QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(text);
        updateText();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        updateText();
    }

private:
    void updateText() {
        // Re-elides from the full text on each resize, so widening the label brings back
        // characters cut earlier; qMax keeps the width from going negative.
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, qMax(0, contentsRect().width())));
    }
    QString m_full;
};

} // namespace

TArchiveDlg::TArchiveDlg(AppContext& ctx, const RightsMap& rights, const QStringList& files, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setObjectName("TArchiveDlg");
    setProperty("tag", 4000);
    setWindowTitle(tr("Archive"));
    if (secondLanguageActive())
        setLayoutDirection(Qt::RightToLeft);

    tvArchive = new FolderPane(this);
    tvArchive->setObjectName("tvArchive");
    tvArchive->setEditable(false);
    tvArchive->setAcceptsDrops(true);
    // Only the folders the user may archive into, with their drawers, are offered.
    FolderTree tree = FolderTree::build(FolderTree::loadFolders(ctx.db));
    tree.filter([&](const FolderRow& f) {
        return IsBitOn(rights.objectRights(f.security), right::ArchiveIntoFolder);
    });
    tvArchive->fill(tree);
    tvArchive->expandAll();

    m_dir = files.isEmpty() ? QString() : QFileInfo(files.first()).absolutePath();
    lblDir = new ElidedLabel(this);
    lblDir->setObjectName("lblDir");
    showDir(m_dir);
    lbFiles = new QListWidget(this);
    lbFiles->setObjectName("lbFiles");
    lbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbFiles->setDragEnabled(true);
    lbFiles->setDragDropMode(QAbstractItemView::DragOnly);
    for (const QString& f : files)
        lbFiles->addItem(QFileInfo(f).fileName());
    // Everything starts selected, so an immediate drop archives all the listed files.
    lbFiles->selectAll();
    imgPreview = new QLabel(this);
    imgPreview->setObjectName("imgPreview");
    imgPreview->setMinimumSize(200, 200);
    imgPreview->setAlignment(Qt::AlignCenter);
    cbRemove = new QCheckBox(tr("Remove After Archiving"), this);
    cbRemove->setObjectName("cbRemove");
    cbRemove->setProperty("tag", 4001);
    cbRemove->setChecked(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setValue(0);
    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName("btnClose");
    btnClose->setProperty("tag", 4002);
    lblStatus = new QLabel(tr("  Drag file(s) and drop them on a folder to archive"), this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setProperty("tag", 4003);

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
    layout->addWidget(split, 0, 0, 1, 3);
    layout->addWidget(cbRemove, 1, 0);
    layout->addWidget(ProgressBar1, 1, 1);
    layout->addWidget(btnClose, 1, 2);
    layout->addWidget(lblStatus, 2, 0, 1, 3);
    layout->setRowStretch(0, 1);
    resize(820, 480);

    connect(lbFiles, &QListWidget::itemClicked, this, &TArchiveDlg::lbFilesClick);
    connect(tvArchive, &FolderPane::droppedOnFolder, this, [this](int folderId) {
        if (m_importing)
            return;
        // m_stop is cleared here because reject sets it even when no import runs.
        m_stop = false;
        ArchiveFiles(folderId);
    });
    connect(btnClose, &QPushButton::clicked, this, &TArchiveDlg::btnCloseClick);
}

void TArchiveDlg::lbFilesClick() {
    QListWidgetItem* item = lbFiles->currentItem();
    // With no current item, an empty image clears the preview.
    const QImage preview = item ? imaging::loadThumbnail(m_dir + '/' + item->text(), 200) : QImage();
    imgPreview->setPixmap(QPixmap::fromImage(preview));
}

void TArchiveDlg::showDir(const QString& path) {
    // The cast holds because lblDir is only ever created as an ElidedLabel, in the constructor.
    static_cast<ElidedLabel*>(lblDir)->setFullText(QDir::toNativeSeparators(path));
}

void TArchiveDlg::btnCloseClick() {
    reject();
}

void TArchiveDlg::reject() {
    // A running import stops after the file it is storing; the dialog closes when it has.
    m_stop = true;
    if (m_importing)
        m_closeWhenDone = true;
    else
        QDialog::reject();
}

// Returns 0 before touching any state when the type lists cannot be read. The progress range
// counts the selected items, but done counts only those still found as regular files, so the bar
// can stop short of full before it is reset to 0. An import counts as stored when importFile
// returns more than 0.
int TArchiveDlg::ArchiveFiles(int folderId) {
    // The import lets the window breathe between files; a drop meanwhile must not start another.
    if (m_importing)
        return 0;
    const auto types = readDocumentTypeLists(m_ctx.db);
    if (!types)
        return 0;
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    Importer importer(depot, m_ctx.workspace, *types, m_ctx.settings.ISize,
                      GetResString(38) + ':' + m_ctx.user.name);
    const QList<QListWidgetItem*> selected = lbFiles->selectedItems();
    ProgressBar1->setRange(0, int(selected.size()));
    m_importing = true;
    // Nothing may be dragged out of the list or dropped on the tree while its entries are in use.
    lbFiles->setDragEnabled(false);
    tvArchive->setAcceptsDrops(false);
    int stored = 0, done = 0;
    QList<QListWidgetItem*> archived;
    // Rows are walked by index and isSelected is checked each time. A selection changed during
    // processEvents therefore takes effect for rows not yet reached.
    for (int row = 0; row < lbFiles->count() && !m_stop; ++row) {
        QListWidgetItem* item = lbFiles->item(row);
        const QString path = m_dir + '/' + item->text();
        if (!item->isSelected() || !QFileInfo(path).isFile())
            continue;
        // The label shows the file being stored and returns to the directory after the loop.
        showDir(path);
        ProgressBar1->setValue(++done);
        bool noThumbnail = false;
        QString error;
        if (importer.importFile(path, folderId, &error, &noThumbnail) > 0) {
            ++stored;
            archived << item;
            if (noThumbnail)
                lblStatus->setText(item->text() + ": " + GetResString(59));
        } else {
            // A file that was not stored stays in the list, to be tried again.
            lblStatus->setText(error);
        }
        // Let the window breathe, so "Close" can stop a long import.
        QApplication::processEvents();
    }
    m_importing = false;
    lbFiles->setDragEnabled(true);
    tvArchive->setAcceptsDrops(true);
    showDir(m_dir);
    ProgressBar1->setValue(0);
    // Stored items are deleted only after the loop, so row indices stay valid during it. Files
    // that failed stay listed either way.
    if (cbRemove->isChecked()) {
        qDeleteAll(archived);
        imgPreview->clear();
    }
    // A close asked for during the import completes here, after the flags and widgets are
    // restored. It calls QDialog::reject directly, bypassing the override.
    if (m_closeWhenDone)
        QDialog::reject();
    return stored;
}

} // namespace orvo
