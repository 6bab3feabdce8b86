/*
 * Shows a change-password dialog with old, new and confirming password fields, OK and Cancel. OK
 * hands all three texts, with the context's database, audit and user name, to changePassword. The
 * dialog closes only when the change succeeds; otherwise it shows a catalog message and stays
 * open.
 */
#include "cpw_dlg.h"

#include "form_helpers.h"

#include "app_context.h"
#include "logon_dlg.h"
#include "message_box.h"
#include "message_catalog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvo {

TcpwDlg::TcpwDlg(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName("TcpwDlg");
    setWindowTitle(tr("Change Password"));
    // Each edit is masked and takes at most 24 characters, so longer input cannot be typed at all.
    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(24);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtPassword = makeEdit("edtPassword");
    edtNewPW = makeEdit("edtNewPW");
    edtNewPW2 = makeEdit("edtNewPW2");
    OKBtn = new QPushButton(tr("OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    // The number is stored as the widget's "tag" property; taggedLabel also makes the edit the
    // label's buddy, so the & mnemonic focuses it.
    setTag(this, 20000);
    setTag(OKBtn, 20004);
    setTag(CancelBtn, 20005);
    auto* form = new QFormLayout(this);
    form->addRow(taggedLabel(this, "Label1", tr("&Old Password:"), 20001, edtPassword), edtPassword);
    form->addRow(taggedLabel(this, "Label2", tr("&New Password:"), 20002, edtNewPW), edtNewPW);
    form->addRow(taggedLabel(this, "Label3", tr("&Confirm New Password:"), 20003, edtNewPW2), edtNewPW2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // Fixed to what its texts need, also once they are translated.
    form->setSizeConstraint(QLayout::SetFixedSize);
    connect(OKBtn, &QPushButton::clicked, this, &TcpwDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TcpwDlg::OKBtnClick() {
    // On an empty new password (message 60) or a refusal (message 52) the fields keep their text
    // for another try.
    switch (changePassword(m_ctx.db, m_ctx.audit, m_ctx.user.name, edtPassword->text(), edtNewPW->text(),
                           edtNewPW2->text())) {
    case PasswordChange::Changed:
        accept();
        break;
    case PasswordChange::EmptyNewPassword:
        catalogMessageBox(this, 60);
        break;
    case PasswordChange::Refused:
        catalogMessageBox(this, 52);
        break;
    }
}

} // namespace orvo
