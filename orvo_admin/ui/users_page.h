#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvo::admin {

class Accounts;

// The page "&Users": adds and deletes user accounts and gives an existing user a new password.
// A stored password is never shown.
class TUsersPage : public QWidget {
    Q_OBJECT
public:
    TUsersPage(Accounts& accounts, QWidget* parent = nullptr);

public Q_SLOTS:
    void FillUsers();
    void lbUsersClick();
    void btnAddUserClick();
    void edtUserIDChange();
    void btnSaveClick();
    void btnDeleteUserClick();
    void btnSetPasswordClick();

Q_SIGNALS:
    // A user was added or deleted: the other lists of users are filled again.
    void usersChanged();

private:
    void clearFields();

    Accounts& m_accounts;
    QListWidget* lbUsers;
    QLineEdit* edtUserID;
    QLineEdit* edtFullName;
    QLineEdit* edtDescription;
    QLineEdit* edtPassword;
    QCheckBox* cbAdministrator;
    QPushButton* btnAddUser;
    QPushButton* btnDeleteUser;
    QPushButton* btnSave;
    QPushButton* btnSetPassword;
};

} // namespace orvo::admin
