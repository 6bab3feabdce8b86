/*
 * Builds the administration window: a stacked widget holding five pages, with a column of tool
 * buttons that switch the visible page. The group, membership and rights pages share the window's
 * one Accounts object; the access page also gets the database and the AccessLists object. The
 * constructor only lays out and wires the window. The pages stay empty until logOn succeeds, which
 * records the user in the context and audit, fills every page and shows the users page. Page
 * signals keep the pages consistent: user changes refill the membership page's user list, group
 * changes refill all four group lists, and status texts go to the status bar.
 */
#include "admin_main.h"

#include "app_context.h"
#include "database_access_page.h"
#include "group_rights_page.h"
#include "groups_page.h"
#include "help_window.h"
#include "logon_dlg.h"
#include "user_groups_page.h"
#include "users_page.h"

#include <QHBoxLayout>
#include <QMenuBar>
#include <QStackedWidget>
#include <QApplication>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo::admin {

TOrvoAdminMain::TOrvoAdminMain(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_accounts(ctx.db, ctx.audit), m_lists(ctx.db, ctx.audit) {
    setObjectName("TOrvoAdminMain");
    setWindowTitle(tr("Orvo Admin"));
    // F1 opens the help from this window and from its dialogs.
    QApplication::instance()->installEventFilter(new HelpKey(this));
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setObjectName("Exit1");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName("PageControl1");
    m_users = new TUsersPage(m_accounts, PageControl1);
    m_groups = new TGroupsPage(m_accounts, PageControl1);
    m_userGroups = new TUserGroupsPage(m_accounts, PageControl1);
    m_groupRights = new TGroupRightsPage(m_accounts, PageControl1);
    m_access = new TDatabaseAccessPage(ctx.db, m_accounts, m_lists, PageControl1);
    // The users page is added first, so it is index 0 and is the page shown before any button is
    // pressed.
    for (QWidget* page : {static_cast<QWidget*>(m_users), static_cast<QWidget*>(m_groups),
                          static_cast<QWidget*>(m_userGroups), static_cast<QWidget*>(m_groupRights),
                          static_cast<QWidget*>(m_access)})
        PageControl1->addWidget(page);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(pageButton("btnUsers", tr("Users"), &TOrvoAdminMain::btnUsersClick));
    buttons->addWidget(pageButton("btnGroups", tr("Groups"), &TOrvoAdminMain::btnGroupsClick));
    buttons->addWidget(pageButton("btnUserGroups", tr("User Groups"), &TOrvoAdminMain::btnUserGroupsClick));
    buttons->addWidget(
        pageButton("btnGroupRights", tr("Group Rights"), &TOrvoAdminMain::btnGroupRightsClick));
    buttons->addWidget(
        pageButton("btnDatabaseACL", tr("Database Access"), &TOrvoAdminMain::btnDatabaseACLClick));
    // The stretch pushes Help to the bottom of the button column, apart from the page buttons.
    buttons->addStretch();
    buttons->addWidget(pageButton("btnHelp", tr("Help"), &TOrvoAdminMain::btnHelpClick));
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->addLayout(buttons);
    // Stretch factor 1 gives all spare width to the pages; the button column keeps its preferred
    // width.
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    statusBar()->setObjectName("StatusBar1");
    // The message stays in the status bar until the next grant or save replaces it.
    connect(m_groupRights, &TGroupRightsPage::statusText, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    connect(m_access, &TDatabaseAccessPage::statusText, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    // Only the membership page lists users besides the users page, so only its user list is
    // refilled.
    connect(m_users, &TUsersPage::usersChanged, this, [this] { m_userGroups->fillUsers(); });
    connect(m_groups, &TGroupsPage::groupsChanged, this, &TOrvoAdminMain::fillGroups);
    resize(900, 560);
}

// Makes an auto-raised button of fixed height for the column and connects its click to the given
// member slot; the bool that clicked carries is dropped.
QToolButton* TOrvoAdminMain::pageButton(const char* name, const QString& text,
                                        void (TOrvoAdminMain::*slot)()) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(b, &QToolButton::clicked, this, slot);
    return b;
}

bool TOrvoAdminMain::logOn() {
    TLogonDlg dlg(m_ctx, this, LogonAudience::Administrators);
    // On cancel nothing is filled, m_loggedOn stays false and the caller decides what to do.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    m_ctx.user = dlg.user();
    // Every record of the run carries the name as it was typed.
    m_ctx.audit.setUser(m_ctx.user.id, m_ctx.user.name);
    m_accounts.setLoggedOnUser(m_ctx.user.name);
    m_loggedOn = true;
    // Users are filled before groups. fillGroups makes the membership page recheck its groups for
    // the current user, which is none right after its user list was refilled.
    m_users->FillUsers();
    m_userGroups->fillUsers();
    fillGroups();
    m_access->FillTree();
    // Whatever page was showing, a new logon starts on the users page.
    showPage(m_users);
    return true;
}

// Refills every list of groups in one place, after the logon and after each groupsChanged. The
// rights page also resets its editor here.
void TOrvoAdminMain::fillGroups() {
    m_groups->fill();
    m_userGroups->fillGroups();
    m_groupRights->fillGroups();
    m_access->fillGroups();
}

void TOrvoAdminMain::showPage(QWidget* page) {
    PageControl1->setCurrentWidget(page);
}

void TOrvoAdminMain::btnUsersClick() {
    showPage(m_users);
}

void TOrvoAdminMain::btnGroupsClick() {
    showPage(m_groups);
}

void TOrvoAdminMain::btnUserGroupsClick() {
    showPage(m_userGroups);
}

void TOrvoAdminMain::btnGroupRightsClick() {
    showPage(m_groupRights);
}

void TOrvoAdminMain::btnDatabaseACLClick() {
    // Folders made in the main program since the last look are shown too.
    m_access->FillTree();
    showPage(m_access);
}

} // namespace orvo::admin

namespace orvo::admin {

void TOrvoAdminMain::btnHelpClick() {
    showHelpWindow(this, helpPageFor(this));
}

} // namespace orvo::admin
