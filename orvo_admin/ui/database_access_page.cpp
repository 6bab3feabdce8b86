/*
 * Shows the folder tree, the pages of the current folder and a checkable list of groups. The
 * checks show the stored access list of the folder or page selected last. Choosing a folder, by
 * mouse or keys, loads its list into the checks and lists its pages sorted by name, each item
 * carrying its page ID. Clicking a page loads that page's list. The three grant buttons store the
 * checked groups on the current folder, on the selected pages, or on the folder's whole subtree
 * read afresh from the database. A successful grant emits statusText; a failed one shows a
 * message, except in the cases noted below. FillTree keeps the current folder selected across
 * reloads.
 */
#include "database_access_page.h"

#include "access_lists.h"
#include "accounts.h"
#include "folder_tree.h"
#include "folder_tree_model.h"
#include "form_helpers.h"
#include "group_list_widget.h"
#include "message_box.h"
#include "page_listing.h"
#include "theme_icons.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>

namespace orvo::admin {

TDatabaseAccessPage::TDatabaseAccessPage(DbEngine& db, Accounts& accounts, AccessLists& lists,
                                         QWidget* parent)
    : QWidget(parent), m_db(db), m_accounts(accounts), m_lists(lists) {
    setObjectName("TabSheetDatabaseACL");
    m_model = new FolderTreeModel(this);
    m_model->setEditable(false);
    m_model->setFolderIcon(folderIcon());
    tvDatabase = new QTreeView(this);
    tvDatabase->setObjectName("tvDatabase");
    tvDatabase->setHeaderHidden(true);
    tvDatabase->setModel(m_model);
    lvDatabase = new QListWidget(this);
    lvDatabase->setObjectName("lvDatabase");
    // Extended selection lets Ctrl and Shift pick several pages for one document grant.
    lvDatabase->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Right-clicking the page list shows the two actions added to it below as its menu.
    lvDatabase->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* selectAll = new QAction(tr("&Select All"), lvDatabase);
    selectAll->setObjectName("SelectAll1");
    auto* deselectAll = new QAction(tr("&Deselect All"), lvDatabase);
    deselectAll->setObjectName("DeselectAll1");
    lvDatabase->addActions({selectAll, deselectAll});
    clbDatabaseGroups = new QListWidget(this);
    clbDatabaseGroups->setObjectName("clbDatabaseGroups");
    btnGrantFolder = new QPushButton(tr("Grant &Folder"), this);
    btnGrantFolder->setObjectName("btnGrantFolder");
    btnGrantDocs = new QPushButton(tr("Grant Doc&uments"), this);
    btnGrantDocs->setObjectName("btnGrantDocs");
    btnGrantSubTree = new QPushButton(tr("Grant &All"), this);
    btnGrantSubTree->setObjectName("btnGrantSubTree");

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Folders"), this), 0, 0);
    layout->addWidget(new QLabel(tr("File Name"), this), 0, 1);
    layout->addWidget(new QLabel(tr("Groups"), this), 0, 2);
    layout->addWidget(tvDatabase, 1, 0);
    layout->addWidget(lvDatabase, 1, 1);
    layout->addWidget(clbDatabaseGroups, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnGrantFolder, btnGrantDocs, btnGrantSubTree})
        buttons->addWidget(b);
    layout->addLayout(buttons, 2, 0, 1, 3);

    // Moving through the tree with the keys shows each folder as a click does.
    connect(tvDatabase->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDatabaseAccessPage::tvDatabaseClick);
    // Only mouse clicks load a page's list; moving through the pages with the keys leaves the
    // checks as they were.
    connect(lvDatabase, &QListWidget::itemClicked, this, &TDatabaseAccessPage::lvDatabaseClick);
    connect(selectAll, &QAction::triggered, this, &TDatabaseAccessPage::SelectAll1Click);
    connect(deselectAll, &QAction::triggered, this, &TDatabaseAccessPage::DeselectAll1Click);
    connect(btnGrantFolder, &QPushButton::clicked, this, &TDatabaseAccessPage::btnGrantFolderClick);
    connect(btnGrantDocs, &QPushButton::clicked, this, &TDatabaseAccessPage::btnGrantDocsClick);
    connect(btnGrantSubTree, &QPushButton::clicked, this, &TDatabaseAccessPage::btnGrantSubTreeClick);
}

int TDatabaseAccessPage::GetFolderID() const {
    const QModelIndex current = tvDatabase->currentIndex();
    return current.isValid() ? FolderTreeModel::folderId(current) : -1;
}

void TDatabaseAccessPage::FillTree() {
    const WaitCursor busy;
    // Taken before the refill, so the same folder can be made current again afterwards.
    const int selected = GetFolderID();
    // Every folder, whatever the administrator's own rights.
    m_model->fill(FolderTree::build(FolderTree::loadFolders(m_db)));
    tvDatabase->expandAll();
    // When the folder still exists, making it current again reloads its checks and pages through
    // tvDatabaseClick. When it is gone, only the page list is cleared and the checks keep their
    // last state.
    const QModelIndex again = m_model->indexOf(selected);
    if (again.isValid())
        tvDatabase->setCurrentIndex(again);
    else
        lvDatabase->clear();
}

void TDatabaseAccessPage::fillGroups() {
    fillGroupList(clbDatabaseGroups, m_accounts.groups(), true);
}

void TDatabaseAccessPage::tvDatabaseClick() {
    const int folderId = GetFolderID();
    // When folderSecurity gives no list, a default GroupList is applied to the checks.
    checkGroups(clbDatabaseGroups, m_lists.folderSecurity(folderId).value_or(GroupList()));
    CollectPages2(folderId);
}

void TDatabaseAccessPage::CollectPages2(int folderId) {
    const WaitCursor busy;
    lvDatabase->clear();
    QVector<PageRef> pages;
    // With no folder (-1) or a failed listing, the page list is left empty.
    if (folderId < 0 || !listFolderPages(m_db, folderId, &pages))
        return;
    std::sort(pages.begin(), pages.end(),
              [](const PageRef& a, const PageRef& b) { return folderNameLess(a.name, b.name); });
    for (const PageRef& p : pages) {
        auto* item = new QListWidgetItem(p.name, lvDatabase);
        item->setData(Qt::UserRole, p.pageId);
    }
}

void TDatabaseAccessPage::lvDatabaseClick() {
    const QListWidgetItem* item = lvDatabase->currentItem();
    // A Ctrl-click that deselects the item does not change the checks.
    if (item && item->isSelected())
        checkGroups(clbDatabaseGroups,
                    m_lists.pageSecurity(item->data(Qt::UserRole).toInt()).value_or(GroupList()));
}

void TDatabaseAccessPage::grantFailed() {
    textMessageBox(this, tr("The access list could not be stored; nothing was changed."));
}

void TDatabaseAccessPage::btnGrantFolderClick() {
    const int folderId = GetFolderID();
    if (folderId < 0)
        return;
    if (m_lists.grantFolder(folderId, checkedGroupList(clbDatabaseGroups)))
        Q_EMIT statusText(grantText({1, 0}, checkedGroupNames(clbDatabaseGroups)));
    else if (m_lists.folderSecurity(folderId))
        grantFailed();
}

void TDatabaseAccessPage::btnGrantDocsClick() {
    QVector<int> pageIds;
    // Collects the IDs of all selected pages in list order; with none selected nothing is granted.
    for (int i = 0; i < lvDatabase->count(); ++i)
        if (lvDatabase->item(i)->isSelected())
            pageIds << lvDatabase->item(i)->data(Qt::UserRole).toInt();
    if (pageIds.isEmpty())
        return;
    // The returned count is the number of pages granted, reported with zero folders.
    if (const std::optional<int> pages = m_lists.grantPages(pageIds, checkedGroupList(clbDatabaseGroups)))
        Q_EMIT statusText(grantText({0, *pages}, checkedGroupNames(clbDatabaseGroups)));
    else
        grantFailed();
}

void TDatabaseAccessPage::btnGrantSubTreeClick() {
    const int folderId = GetFolderID();
    if (folderId < 0)
        return;
    const WaitCursor busy;
    // The tree as it is now, so that folders made since the page was filled are granted too.
    const FolderTree tree = FolderTree::build(FolderTree::loadFolders(m_db));
    const std::optional<GrantCount> count =
        m_lists.grantSubtree(tree, folderId, checkedGroupList(clbDatabaseGroups));
    // A failed grant shows the message only when the folder is still in the fresh tree; a folder
    // deleted meanwhile is skipped silently.
    if (!count) {
        if (tree.contains(folderId))
            grantFailed();
        return;
    }
    Q_EMIT statusText(grantText(*count, checkedGroupNames(clbDatabaseGroups)));
    QApplication::beep();
}

void TDatabaseAccessPage::SelectAll1Click() {
    lvDatabase->selectAll();
}

void TDatabaseAccessPage::DeselectAll1Click() {
    lvDatabase->clearSelection();
}

} // namespace orvo::admin
