/*
 * Builds a dialog with a read-only folder tree beside a checkable page list, for choosing
 * repository pages. Activating a folder asks the listing helper for that folder's viewable pages
 * and shows them, and it clears the list when no folder is chosen or the listing fails. Attach
 * accepts only when chosenPages has something to return. A caller reads chosenPages after the
 * dialog is accepted.
 */
#include "page_picker_dlg.h"

#include "folder_pane.h"
#include "form_helpers.h"
#include "message_catalog.h"
#include "page_listing.h"
#include "pages_pane.h"
#include "rights.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

namespace orvo {

TPagePickerDlg::TPagePickerDlg(DbEngine& db, const RightsMap& rights, QWidget* parent)
    : QDialog(parent), m_db(db), m_rights(rights) {
    setObjectName("TPagePickerDlg");
    setTag(this, 30310);
    setWindowTitle(tr("Attach Pages"));
    auto* split = new QSplitter(this);
    tvFolders = new FolderPane(split);
    tvFolders->setObjectName("tvFolders");
    tvFolders->setEditable(false);
    // The tree shows only the folders the rights map grants ViewFolder on, and setEditable(false)
    // stops it being changed here.
    tvFolders->fill(foldersWithRight(db, rights, right::ViewFolder));
    lvPages = new PagesPane(split);
    lvPages->setObjectName("lvPages");
    lvPages->setAccessibleName(tr("Pages"));
    split->addWidget(tvFolders);
    split->addWidget(lvPages);
    // Stretch goes to index 1, the page pane, so extra width widens the page list and not the
    // tree.
    split->setStretchFactor(1, 1);
    lblStatus = tagged(new QLabel(this), 0);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    btnOk = tagged(new QPushButton(tr("&Attach"), this), 30311);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = tagged(new QPushButton(tr("&Cancel"), this), 30312);
    btnCancel->setObjectName("btnCancel");
    auto* layout = new QGridLayout(this);
    layout->addWidget(
        taggedLabel(this, "lblHint", tr("Open a folder and check the pages to attach:"), 30313, tvFolders), 0,
        0);
    layout->addWidget(split, 1, 0);
    layout->addWidget(lblStatus, 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 3, 0);
    layout->setRowStretch(1, 1);
    resize(640, 420);
    connect(tvFolders, &FolderPane::folderActivated, this, &TPagePickerDlg::tvFoldersClick);
    connect(btnOk, &QPushButton::clicked, this, &TPagePickerDlg::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPagePickerDlg::tvFoldersClick() {
    // The status is cleared first, so a message from the last folder or from an empty Attach does
    // not stay on screen.
    lblStatus->clear();
    const int folder = tvFolders->selectedFolderId();
    // An id of zero or less means no folder is selected, so the list is emptied rather than left
    // showing the previous folder's pages.
    if (folder <= 0) {
        lvPages->entries()->clear();
        return;
    }
    WaitCursor wait;
    const std::optional<FolderListing> listing = listViewablePages(m_db, m_rights, folder);
    // No listing means it failed, so the list is emptied and a message from the resource strings
    // is shown.
    if (!listing) {
        lvPages->entries()->clear();
        lblStatus->setText(GetResString(262));
        return;
    }
    QVector<PageListModel::Entry> entries;
    for (const PageRef& page : listing->pages)
        entries.append({page, QString(), QString()});
    lvPages->entries()->setEntries(entries);
}

QVector<PageRef> TPagePickerDlg::chosenPages() const {
    const QVector<PageRef> checked = lvPages->entries()->checkedPages();
    // Checked pages win; for example, with nothing checked but two rows highlighted, those two
    // rows are returned.
    return checked.isEmpty() ? lvPages->selectedPages() : checked;
}

void TPagePickerDlg::btnOkClick() {
    // With nothing checked or highlighted the dialog stays open with a message, so accept() never
    // runs with an empty choice.
    if (chosenPages().isEmpty()) {
        lblStatus->setText(GetResString(261));
        return;
    }
    accept();
}

} // namespace orvo
