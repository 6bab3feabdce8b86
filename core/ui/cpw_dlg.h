#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvo {

struct AppContext;

// The change-password dialog of the logged-on user.
class TcpwDlg : public QDialog {
    Q_OBJECT
public:
    explicit TcpwDlg(AppContext& ctx, QWidget* parent = nullptr);

public Q_SLOTS:
    void OKBtnClick();

private:
    AppContext& m_ctx;
    QLineEdit* edtPassword;
    QLineEdit* edtNewPW;
    QLineEdit* edtNewPW2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace orvo
