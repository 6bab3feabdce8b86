#pragma once

#include "logon.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

struct AppContext;

// Who may log on: any user (the main program), or only administrators (the administration
// programs, which show fixed English texts and create nothing in the database).
enum class LogonAudience { AnyUser, Administrators };

// The logon dialog: the user picks a database alias and gives a log-on name and password, which
// are checked against USERS. The connection itself uses the database login of the configuration.
class TLogonDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLogonDlg(AppContext& ctx, QWidget* parent = nullptr,
                       LogonAudience audience = LogonAudience::AnyUser);

    const LoggedOnUser& user() const { return m_user; }

public Q_SLOTS:
    void edtNameChange();
    void btnOKClick();

private:
    void FormCreate();
    // The message for an alias that could not be opened: a newer release's database, a damaged
    // embedded database file, or message 54.
    void showConnectionFailure(const QString& error);
    void showRefusal();
    void showDatabaseError();

    AppContext& m_ctx;
    LogonAudience m_audience;
    LoggedOnUser m_user;
    QLineEdit* edtName;
    QLineEdit* edtPassword;
    QComboBox* cbDatabases;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace orvo
