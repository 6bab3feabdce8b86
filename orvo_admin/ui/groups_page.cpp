/*
 * Lists the groups by name and edits one through a name and a description field. Clicking a group
 * loads its fields and enables Delete, and New Group clears them. Save is enabled while the name
 * is not empty and adds a group from the fields through addGroup. Delete removes the group named
 * in the name field. Each success refills the list and emits groupsChanged so the window refills
 * the other pages' group lists.
 */
#include "groups_page.h"

#include "accounts.h"
#include "message_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace orvo::admin {

TGroupsPage::TGroupsPage(Accounts& accounts, QWidget* parent) : QWidget(parent), m_accounts(accounts) {
    setObjectName("TabSheetGroups");
    lbGroups = new QListWidget(this);
    lbGroups->setObjectName("lbGroups");
    // Sorting shows the names alphabetically, whatever order groups() returns.
    lbGroups->setSortingEnabled(true);
    edtGroupName = new QLineEdit(this);
    edtGroupName->setObjectName("edtGroupName");
    // The limits cap what can be typed: 64 characters for a name, 255 for a description.
    edtGroupName->setMaxLength(64);
    edtGroupDesc = new QLineEdit(this);
    edtGroupDesc->setObjectName("edtGroupDesc");
    edtGroupDesc->setMaxLength(255);
    btnAddGroup = new QPushButton(tr("New &Group"), this);
    btnAddGroup->setObjectName("btnAddGroup");
    btnDeleteGroup = new QPushButton(tr("De&lete"), this);
    btnDeleteGroup->setObjectName("btnDeleteGroup");
    // Delete stays disabled until a group is loaded; Save until a name is typed.
    btnDeleteGroup->setEnabled(false);
    btnSaveGroup = new QPushButton(tr("Sa&ve"), this);
    btnSaveGroup->setObjectName("btnSaveGroup");
    btnSaveGroup->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(tr("Group Name"), edtGroupName);
    form->addRow(tr("Description"), edtGroupDesc);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAddGroup, btnDeleteGroup, btnSaveGroup})
        buttons->addWidget(b);
    form->addRow(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lbGroups, 1);
    layout->addLayout(form, 2);

    connect(lbGroups, &QListWidget::itemClicked, this, &TGroupsPage::lbGroupsClick);
    connect(btnAddGroup, &QPushButton::clicked, this, &TGroupsPage::btnAddGroupClick);
    connect(edtGroupName, &QLineEdit::textChanged, this, &TGroupsPage::edtGroupNameChange);
    connect(btnSaveGroup, &QPushButton::clicked, this, &TGroupsPage::btnSaveGroupClick);
    connect(btnDeleteGroup, &QPushButton::clicked, this, &TGroupsPage::btnDeleteGroupClick);
}

void TGroupsPage::fill() {
    lbGroups->clear();
    for (const GroupRecord& g : m_accounts.groups())
        lbGroups->addItem(g.name);
}

void TGroupsPage::clearFields() {
    edtGroupName->clear();
    edtGroupDesc->clear();
    btnDeleteGroup->setEnabled(false);
}

void TGroupsPage::lbGroupsClick() {
    const QListWidgetItem* item = lbGroups->currentItem();
    // The group is looked up by the item's text; when none is found the fields stay cleared and
    // Delete disabled.
    const auto group = item ? m_accounts.group(item->text()) : std::nullopt;
    clearFields();
    if (!group)
        return;
    edtGroupName->setText(group->name);
    edtGroupDesc->setText(group->description);
    btnDeleteGroup->setEnabled(true);
}

void TGroupsPage::btnAddGroupClick() {
    clearFields();
}

void TGroupsPage::edtGroupNameChange() {
    // Any non-empty name enables Save, including that of a loaded group; saving goes through
    // addGroup in every case.
    btnSaveGroup->setEnabled(!edtGroupName->text().isEmpty());
}

void TGroupsPage::btnSaveGroupClick() {
    const AddResult r = m_accounts.addGroup(edtGroupName->text(), edtGroupDesc->text());
    switch (r.status) {
    case AddStatus::Added:
        fill();
        Q_EMIT groupsChanged();
        return;
    case AddStatus::Duplicate:
        textMessageBox(this, tr("Group already exists!"));
        return;
    case AddStatus::NoIdLeft:
        textMessageBox(this, tr("No more groups can be created: every group number has been used."));
        return;
    case AddStatus::Failed:
        textMessageBox(this, tr("Unable to create group ") + edtGroupName->text());
        return;
    }
}

void TGroupsPage::btnDeleteGroupClick() {
    // Deletes by the name field's current text, which may have been edited since the group was
    // loaded; a failed delete shows no message.
    if (m_accounts.deleteGroup(edtGroupName->text())) {
        clearFields();
        fill();
        Q_EMIT groupsChanged();
    }
}

} // namespace orvo::admin
