#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace orvo::admin {

class Accounts;

// The page "&User Groups": the groups each user belongs to. A change counts for the user at the
// next logon.
class TUserGroupsPage : public QWidget {
    Q_OBJECT
public:
    TUserGroupsPage(Accounts& accounts, QWidget* parent = nullptr);

public Q_SLOTS:
    void fillUsers();
    void fillGroups();
    void lbUserGroupClick();
    void btnSaveUserGroupClick();

private:
    Accounts& m_accounts;
    QListWidget* lbUserGroup;
    QListWidget* clbGroups;
    QPushButton* btnSaveUserGroup;
};

} // namespace orvo::admin
