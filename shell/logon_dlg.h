#pragma once

#include "logon.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

struct AppContext;

// The logon dialog: the user picks a database alias and gives a log-on name and password, which
// are checked against USERS. The connection itself uses the database login of the configuration.
class TLogonDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLogonDlg(AppContext& ctx, QWidget* parent = nullptr);

    const LoggedOnUser& user() const { return m_user; }

public Q_SLOTS:
    void edtNameChange();
    void btnOKClick();

private:
    void FormCreate();
    // The message for an alias that could not be opened: a newer release's database, a damaged
    // embedded database file, or message 54.
    void showConnectionFailure(const QString& error);

    AppContext& m_ctx;
    LoggedOnUser m_user;
    QLineEdit* edtName;
    QLineEdit* edtPassword;
    QComboBox* cbDatabases;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace orvo
