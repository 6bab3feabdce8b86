#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvo {

class DbEngine;
class FolderPane;
class Mailbox;
class RightsMap;

// Files a message: its documents become pages of the folder chosen in the tree, which offers only
// the folders the user may archive into. Without a chosen folder nothing is filed; Cancel closes
// it with nothing filed.
class TArchiveMessageDlg : public QDialog {
    Q_OBJECT
public:
    TArchiveMessageDlg(DbEngine& db, const RightsMap& rights, Mailbox& mailbox, int messageFolderId,
                       QWidget* parent = nullptr);

    FolderPane* tree() const { return tvArchive; }

public Q_SLOTS:
    void btnArchiveClick();

private:
    const RightsMap& m_rights;
    Mailbox& m_mailbox;
    const int m_messageFolderId;
    FolderPane* tvArchive;
    QLabel* lblStatus;
    QPushButton* btnArchive;
    QPushButton* btnCancel;
};

} // namespace orvo
