#pragma once

#include "page_ref.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvo {

class DbEngine;
class FolderPane;
class PagesPane;
class RightsMap;

// Chooses repository pages to send with a message: the folder tree the user sees and, for the
// folder opened in it, the pages he may view, with check boxes.
class TPagePickerDlg : public QDialog {
    Q_OBJECT
public:
    TPagePickerDlg(DbEngine& db, const RightsMap& rights, QWidget* parent = nullptr);

    FolderPane* tree() const { return tvFolders; }
    PagesPane* pages() const { return lvPages; }
    // The checked pages, or the highlighted ones when none is checked.
    QVector<PageRef> chosenPages() const;

public Q_SLOTS:
    // Lists the pages of the folder highlighted in the tree.
    void tvFoldersClick();
    // Closes with the chosen pages; with none it says so and stays.
    void btnOkClick();

private:
    DbEngine& m_db;
    const RightsMap& m_rights;
    FolderPane* tvFolders;
    PagesPane* lvPages;
    QLabel* lblStatus;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace orvo
