#pragma once

#include "access_lists.h"
#include "accounts.h"

#include <QMainWindow>

class QStackedWidget;
class QToolButton;

namespace orvo {

struct AppContext;

namespace admin {

class TDatabaseAccessPage;
class TGroupRightsPage;
class TGroupsPage;
class TUserGroupsPage;
class TUsersPage;

// The administration program's main window: a column of buttons that switches between the pages
// of users, groups, memberships, group rights and database access.
class TOrvoAdminMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TOrvoAdminMain(AppContext& ctx, QWidget* parent = nullptr);

    // Runs the logon, administrators only, and fills the pages. False when it was cancelled.
    bool logOn();
    bool loggedOn() const { return m_loggedOn; }
    void showPage(QWidget* page);

public Q_SLOTS:
    void btnUsersClick();
    void btnGroupsClick();
    void btnUserGroupsClick();
    void btnGroupRightsClick();
    void btnDatabaseACLClick();
    // Opens the program's help at its contents, in a window of its own beside the main window.
    void btnHelpClick();

private:
    QToolButton* pageButton(const char* name, const QString& text, void (TOrvoAdminMain::*slot)());
    void fillUsers();
    void fillGroups();

    AppContext& m_ctx;
    Accounts m_accounts;
    AccessLists m_lists;
    bool m_loggedOn = false;
    QStackedWidget* PageControl1;
    TUsersPage* m_users;
    TGroupsPage* m_groups;
    TUserGroupsPage* m_userGroups;
    TGroupRightsPage* m_groupRights;
    TDatabaseAccessPage* m_access;
};

} // namespace admin
} // namespace orvo
