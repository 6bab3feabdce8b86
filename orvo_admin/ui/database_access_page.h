#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;
class QTreeView;

namespace orvo {

class DbEngine;
class FolderTreeModel;

namespace admin {

class AccessLists;
class Accounts;

// The page "&Database Access": which groups may reach each folder and page. The checks always
// show the list of the folder or page clicked last; a grant replaces that list. The main program
// reads the lists afresh at every check, so a grant counts there at once.
class TDatabaseAccessPage : public QWidget {
    Q_OBJECT
public:
    TDatabaseAccessPage(DbEngine& db, Accounts& accounts, AccessLists& lists, QWidget* parent = nullptr);

    // -1 when no folder is selected.
    int GetFolderID() const;

public Q_SLOTS:
    void FillTree();
    void fillGroups();
    void tvDatabaseClick();
    void lvDatabaseClick();
    void btnGrantFolderClick();
    void btnGrantDocsClick();
    void btnGrantSubTreeClick();
    void SelectAll1Click();
    void DeselectAll1Click();

Q_SIGNALS:
    // What a grant did, for the window's status line.
    void statusText(const QString& text);

private:
    void CollectPages2(int folderId);
    void grantFailed();

    DbEngine& m_db;
    Accounts& m_accounts;
    AccessLists& m_lists;
    FolderTreeModel* m_model;
    QTreeView* tvDatabase;
    QListWidget* lvDatabase;
    QListWidget* clbDatabaseGroups;
    QPushButton* btnGrantFolder;
    QPushButton* btnGrantDocs;
    QPushButton* btnGrantSubTree;
};

} // namespace admin
} // namespace orvo
