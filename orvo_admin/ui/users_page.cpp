/*
 * Builds the users page: a sorted list of account names beside a form for one user, with every
 * action sent to the shared Accounts object. Clicking a name copies that user's stored fields into
 * the form, never a password, and New User only empties the form. Save adds the form as a new user
 * with the typed password, Set Password replaces the password of the user named in the form, and
 * Delete removes that user. A successful add or delete refills the list and emits usersChanged.
 */
#include "users_page.h"

#include "accounts.h"
#include "message_box.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace orvo::admin {

namespace {
QLineEdit* edit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

TUsersPage::TUsersPage(Accounts& accounts, QWidget* parent) : QWidget(parent), m_accounts(accounts) {
    setObjectName("TabSheetUsers");
    lbUsers = new QListWidget(this);
    lbUsers->setObjectName("lbUsers");
    lbUsers->setSortingEnabled(true);
    edtUserID = edit(this, "edtUserID", 32);
    edtFullName = edit(this, "edtFullName", 64);
    edtDescription = edit(this, "edtDescription", 64);
    // Typed only to set a password; what is stored is a hash and is never shown.
    edtPassword = edit(this, "edtPassword", 24);
    edtPassword->setEchoMode(QLineEdit::Password);
    cbAdministrator = new QCheckBox(tr("Administrator"), this);
    cbAdministrator->setObjectName("cbAdministrator");
    btnAddUser = button(this, "btnAddUser", tr("&New User"));
    btnDeleteUser = button(this, "btnDeleteUser", tr("&Delete"));
    btnSave = button(this, "btnSave", tr("&Save"));
    btnSetPassword = button(this, "btnSetPassword", tr("Set &Password"));
    // Delete, Save and Set Password start disabled, since nothing is selected and no user ID and
    // password are typed yet.
    btnDeleteUser->setEnabled(false);
    btnSave->setEnabled(false);
    btnSetPassword->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(tr("UserID"), edtUserID);
    form->addRow(tr("Full Name"), edtFullName);
    form->addRow(tr("Description"), edtDescription);
    form->addRow(tr("Password"), edtPassword);
    form->addRow(QString(), cbAdministrator);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAddUser, btnDeleteUser, btnSave, btnSetPassword})
        buttons->addWidget(b);
    form->addRow(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lbUsers, 1);
    layout->addLayout(form, 2);

    connect(lbUsers, &QListWidget::itemClicked, this, &TUsersPage::lbUsersClick);
    connect(btnAddUser, &QPushButton::clicked, this, &TUsersPage::btnAddUserClick);
    connect(edtUserID, &QLineEdit::textChanged, this, &TUsersPage::edtUserIDChange);
    // Both fields feed one slot, so Save and Set Password follow every change of either the user
    // ID or the password.
    connect(edtPassword, &QLineEdit::textChanged, this, &TUsersPage::edtUserIDChange);
    connect(btnSave, &QPushButton::clicked, this, &TUsersPage::btnSaveClick);
    connect(btnDeleteUser, &QPushButton::clicked, this, &TUsersPage::btnDeleteUserClick);
    connect(btnSetPassword, &QPushButton::clicked, this, &TUsersPage::btnSetPasswordClick);
}

// Refilled from Accounts after each add and delete; the list sorts itself, so the order
// userNames() returns does not matter.
void TUsersPage::FillUsers() {
    lbUsers->clear();
    lbUsers->addItems(m_accounts.userNames());
}

// Clearing the user ID and password emits textChanged, so Save and Set Password are disabled
// through edtUserIDChange as well.
void TUsersPage::clearFields() {
    for (QLineEdit* e : {edtUserID, edtFullName, edtDescription, edtPassword})
        e->clear();
    cbAdministrator->setChecked(false);
    btnDeleteUser->setEnabled(false);
}

void TUsersPage::lbUsersClick() {
    const QListWidgetItem* item = lbUsers->currentItem();
    // No current item, or a name Accounts no longer finds, leaves the form cleared and Delete
    // disabled.
    const auto user = item ? m_accounts.user(item->text()) : std::nullopt;
    clearFields();
    if (!user)
        return;
    // The password field stays empty, so after a click Save and Set Password stay disabled until a
    // password is typed.
    edtUserID->setText(user->name);
    edtFullName->setText(user->fullName);
    edtDescription->setText(user->description);
    cbAdministrator->setChecked(user->administrator);
    btnDeleteUser->setEnabled(true);
}

void TUsersPage::btnAddUserClick() {
    clearFields();
}

void TUsersPage::edtUserIDChange() {
    // Example: user ID "anna" with an empty password gives false and disables both buttons; typing
    // one character of password enables them.
    const bool both = !edtUserID->text().isEmpty() && !edtPassword->text().isEmpty();
    btnSave->setEnabled(both);
    btnSetPassword->setEnabled(both);
}

void TUsersPage::btnSaveClick() {
    // Save only ever adds a user: the first field is given as 0 and the last as empty, and an
    // existing name comes back from Accounts as a status other than Added.
    const UserRecord user{
        0, edtUserID->text(), edtFullName->text(), edtDescription->text(), cbAdministrator->isChecked(), {}};
    const AddResult r = m_accounts.addUser(user, edtPassword->text());
    if (r.status == AddStatus::Duplicate) {
        textMessageBox(this, tr("User already exists!"));
        return;
    }
    // Any status other than Added or Duplicate counts as a failure to create the user.
    if (r.status != AddStatus::Added) {
        textMessageBox(this, tr("Unable to create user ") + user.name);
        return;
    }
    // Clearing the typed password after a successful add disables Save and Set Password again
    // through textChanged.
    edtPassword->clear();
    FillUsers();
    Q_EMIT usersChanged();
}

void TUsersPage::btnDeleteUserClick() {
    // Deleting the account in use is refused before Accounts is asked; the name comes from the
    // form field, not from the list selection.
    if (m_accounts.isLoggedOnUser(edtUserID->text())) {
        textMessageBox(this, tr("You cannot delete the user you are logged on as."));
        return;
    }
    // When deleteUser returns false, the form and the list are left as they are and no message is
    // shown.
    if (m_accounts.deleteUser(edtUserID->text())) {
        clearFields();
        FillUsers();
        Q_EMIT usersChanged();
    }
}

void TUsersPage::btnSetPasswordClick() {
    // Uses whatever user ID is in the field; Set Password is enabled only while both the ID and
    // the password are non-empty.
    if (!m_accounts.setPassword(edtUserID->text(), edtPassword->text())) {
        textMessageBox(this, tr("Unable to set the password of ") + edtUserID->text());
        return;
    }
    // Cleared before the message, so the typed password does not stay in the field.
    edtPassword->clear();
    textMessageBox(this, tr("The password of %1 has been changed.").arg(edtUserID->text()));
}

} // namespace orvo::admin
