#pragma once

#include "group_rights.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace orvo::admin {

class Accounts;

// The page "Group &Rights": the rights mask of each group, one box per right. A change counts
// for the group's users at their next logon.
class TGroupRightsPage : public QWidget {
    Q_OBJECT
public:
    TGroupRightsPage(Accounts& accounts, QWidget* parent = nullptr);

public Q_SLOTS:
    void fillGroups();
    void lbGroupRightsClick();
    void btnAllDBClick();
    void btnAllDocClick();
    void btnAllAnnotationsClick();
    void btnSaveGroupACLClick();

Q_SIGNALS:
    // What a save did, for the window's status line.
    void statusText(const QString& text);

private:
    // Boxes show the editor; a click on a box changes it.
    void showEditor();
    void toggleAll(RightsBlock block);

    Accounts& m_accounts;
    RightsEditor m_editor;
    QListWidget* lbGroupRights;
    QHash<int, QCheckBox*> m_boxes; // by bit
    QPushButton* btnSaveGroupACL;
};

} // namespace orvo::admin
