#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvo::admin {

class Accounts;

// The page "&Groups": adds and deletes groups.
class TGroupsPage : public QWidget {
    Q_OBJECT
public:
    TGroupsPage(Accounts& accounts, QWidget* parent = nullptr);

public Q_SLOTS:
    void fill();
    void lbGroupsClick();
    void btnAddGroupClick();
    void edtGroupNameChange();
    void btnSaveGroupClick();
    void btnDeleteGroupClick();

Q_SIGNALS:
    // A group was added or deleted: every list of groups is filled again.
    void groupsChanged();

private:
    void clearFields();

    Accounts& m_accounts;
    QListWidget* lbGroups;
    QLineEdit* edtGroupName;
    QLineEdit* edtGroupDesc;
    QPushButton* btnAddGroup;
    QPushButton* btnDeleteGroup;
    QPushButton* btnSaveGroup;
};

} // namespace orvo::admin
