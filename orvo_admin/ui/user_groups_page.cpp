/*
 * Pairs a list of user names with a checkable list of groups. Choosing a user checks the groups in
 * that user's GroupList, and Save stores the checked groups as that user's groups. Users and
 * groups are filled separately by the window. fillGroups re-applies the checks because rebuilding
 * the group list leaves every item unchecked.
 */
#include "user_groups_page.h"

#include "accounts.h"
#include "group_list_widget.h"
#include "message_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace orvo::admin {

TUserGroupsPage::TUserGroupsPage(Accounts& accounts, QWidget* parent)
    : QWidget(parent), m_accounts(accounts) {
    setObjectName("TabSheetUserGroups");
    lbUserGroup = new QListWidget(this);
    lbUserGroup->setObjectName("lbUserGroup");
    clbGroups = new QListWidget(this);
    clbGroups->setObjectName("clbGroups");
    btnSaveUserGroup = new QPushButton(tr("Save &User Groups"), this);
    btnSaveUserGroup->setObjectName("btnSaveUserGroup");

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Users"), this), 0, 0);
    layout->addWidget(new QLabel(tr("Groups"), this), 0, 1);
    layout->addWidget(lbUserGroup, 1, 0);
    layout->addWidget(clbGroups, 1, 1);
    layout->addWidget(btnSaveUserGroup, 2, 1, Qt::AlignRight);

    // Also fires when fillUsers clears the list. The current name is then empty and, if no user
    // matches it, every group is unchecked.
    connect(lbUserGroup, &QListWidget::currentItemChanged, this, &TUserGroupsPage::lbUserGroupClick);
    connect(btnSaveUserGroup, &QPushButton::clicked, this, &TUserGroupsPage::btnSaveUserGroupClick);
}

void TUserGroupsPage::fillUsers() {
    lbUserGroup->clear();
    lbUserGroup->addItems(m_accounts.userNames());
}

void TUserGroupsPage::fillGroups() {
    fillGroupList(clbGroups, m_accounts.groups(), true);
    // Rebuilding the list unchecks everything, so the current user's groups are checked again.
    lbUserGroupClick();
}

void TUserGroupsPage::lbUserGroupClick() {
    const auto user = m_accounts.user(currentName(lbUserGroup));
    checkGroups(clbGroups, user ? user->groups : GroupList());
}

void TUserGroupsPage::btnSaveUserGroupClick() {
    const QString name = currentName(lbUserGroup);
    // With no user current, nothing is saved and no message is shown.
    if (name.isEmpty())
        return;
    if (!m_accounts.setUserGroups(name, checkedGroupList(clbGroups)))
        textMessageBox(this, tr("Unable to save the groups of ") + name);
}

} // namespace orvo::admin
