/*
 * A modal dialog that changes the logged-on user's password. Its three masked entries go to
 * changePassword; on success the dialog closes as Accepted, and on failure it shows catalog
 * message 52 and stays open for another try.
 */
#include "cpw_dlg.h"

#include "app_context.h"
#include "message_box.h"
#include "message_catalog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace orvo {

// Each entry takes at most 24 characters, and OK is the default button, so Enter submits. The size
// is fixed from the hint of the finished layout, and the layout is mirrored while the second
// language is active.
TcpwDlg::TcpwDlg(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName("TcpwDlg");
    setWindowTitle(tr("Change Password"));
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
    auto* form = new QFormLayout(this);
    form->addRow(tr("&Old Password:"), edtPassword);
    form->addRow(tr("&New Password:"), edtNewPW);
    form->addRow(tr("&Confirm New Password:"), edtNewPW2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    setFixedSize(sizeHint());
    if (secondLanguageActive())
        setLayoutDirection(Qt::RightToLeft);
    connect(OKBtn, &QPushButton::clicked, this, &TcpwDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The name comes from ctx.user rather than from an entry, so only the logged-on user's password
// can be changed here.
void TcpwDlg::OKBtnClick() {
    if (changePassword(m_ctx.db, m_ctx.audit, m_ctx.user.name, edtPassword->text(), edtNewPW->text(),
                       edtNewPW2->text()))
        accept();
    else
        catalogMessageBox(this, 52);
}

} // namespace orvo
