/*
 * Runs the logon dialog. The constructor builds and tags the controls, then FormCreate reads the
 * database settings into the shared AppContext and fills the alias list, preselecting the
 * configured alias. OK stays disabled until both name and password are filled. btnOKClick saves
 * the chosen alias and connects with the configured login. It then opens the audit on the
 * connection and checks the name and password. On success it keeps the user for user() and
 * accepts. Every failure shows a message whose text depends on the audience.
 */
#include "logon_dlg.h"

#include "form_helpers.h"

#include "db_engine.h"

#include "app_context.h"
#include "message_box.h"
#include "startup.h"
#include "table_prefix.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

namespace orvo {

namespace {
// Fixed English texts for administrators. Every other user gets catalog messages 42 and 54 in
// their place.
const char* const kAdminRefusal = "Invalid User ID or Password";
const char* const kAdminDatabaseError =
    "Unable to open database, please make sure you are selecting a valid ORVO database";
} // namespace

TLogonDlg::TLogonDlg(AppContext& ctx, QWidget* parent, LogonAudience audience)
    : QDialog(parent), m_ctx(ctx), m_audience(audience) {
    setObjectName("TLogonDlg");
    setWindowTitle(tr("Logon"));
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    edtName->setMaxLength(32);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName("edtPassword");
    edtPassword->setMaxLength(24);
    edtPassword->setEchoMode(QLineEdit::Password);
    cbDatabases = new QComboBox(this);
    cbDatabases->setObjectName("cbDatabases");
    cbDatabases->setMinimumWidth(220);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName("btnCancel");

    // Tags 28000 to 28005 key the texts of the dialog, its three labels and its two buttons.
    setTag(this, 28000);
    setTag(btnOK, 28004);
    setTag(btnCancel, 28005);
    auto* form = new QFormLayout(this);
    form->addRow(taggedLabel(this, "Label1", tr("&User Name:"), 28001, edtName), edtName);
    form->addRow(taggedLabel(this, "Label2", tr("&Password:"), 28002, edtPassword), edtPassword);
    form->addRow(taggedLabel(this, "Label3", tr("&Database:"), 28003, cbDatabases), cbDatabases);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // The size is fixed at the layout's hint, so the dialog cannot be resized.
    setFixedSize(sizeHint());

    connect(edtName, &QLineEdit::textChanged, this, &TLogonDlg::edtNameChange);
    // Both edits share one slot because OK depends on both fields.
    connect(edtPassword, &QLineEdit::textChanged, this, &TLogonDlg::edtNameChange);
    connect(btnOK, &QPushButton::clicked, this, &TLogonDlg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, because it fills cbDatabases, which must already exist.
    FormCreate();
}

void TLogonDlg::FormCreate() {
    const IniFile ini = configIni();
    // These settings go into the shared context, so btnOKClick later connects with exactly what
    // was read here.
    m_ctx.dbase = DbaseSettings::read(ini);
    m_ctx.prefix = prefixFromOwner(m_ctx.dbase.owner);
    const QStringList aliases = odbc::listAliases();
    cbDatabases->addItems(aliases);
    int selected = -1;
    for (int i = 0; i < aliases.size(); ++i)
        if (aliases[i].compare(m_ctx.dbase.alias, Qt::CaseInsensitive) == 0)
            selected = i;
    // Without a case-insensitive match, index -1 leaves nothing selected and OK does nothing. If
    // several aliases match, the last one is selected.
    cbDatabases->setCurrentIndex(selected);
}

void TLogonDlg::edtNameChange() {
    btnOK->setEnabled(!edtName->text().isEmpty() && !edtPassword->text().isEmpty());
}

void TLogonDlg::btnOKClick() {
    // With no alias chosen, the click is ignored and no message is shown.
    if (cbDatabases->currentIndex() < 0)
        return;
    IniFile ini = configIni();
    m_ctx.dbase.alias = cbDatabases->currentText();
    // The alias is written before connecting, so it is preselected next time even when the logon
    // fails.
    ini.writeString("DBase", "ODBC", m_ctx.dbase.alias);

    const bool adminOnly = m_audience == LogonAudience::Administrators;
    bool ownerValid = true;
    // The prefix is computed again with a validity check. An invalid owner skips connecting and
    // falls through to the database error at the end.
    m_ctx.prefix = prefixFromOwner(m_ctx.dbase.owner, &ownerValid);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    if (!ownerValid) {
        qCWarning(lcDb) << "[DBase] OWNER is not a valid schema name:" << m_ctx.dbase.owner;
    } else if (!(adminOnly ? connectExistingDatabase(m_ctx.db, m_ctx.dbase, m_ctx.prefix, &error)
                           : connectDatabase(m_ctx.db, m_ctx.dbase, m_ctx.prefix, &error))) {
        qCWarning(lcDb).noquote() << "cannot open alias" << m_ctx.dbase.alias << ":" << error;
        // The wait cursor is restored on every path before a message box appears.
        QApplication::restoreOverrideCursor();
        if (adminOnly)
            showDatabaseError();
        else
            showConnectionFailure(error);
        return;
    } else {
        // The audit is opened on the new connection first, because checkLogon is given it.
        m_ctx.audit.open(&m_ctx.db);
        const LogonResult r =
            checkLogon(m_ctx.db, edtName->text(), edtPassword->text(), adminOnly, &m_ctx.audit);
        QApplication::restoreOverrideCursor();
        if (r.status == LogonStatus::Ok) {
            m_user = r.user;
            accept();
            return;
        }
        if (r.status == LogonStatus::WrongNameOrPassword) {
            // Only a wrong name or password gets a beep and the refusal text. Any other failing
            // status gets the database error.
            QApplication::beep();
            showRefusal();
            return;
        }
        showDatabaseError();
        return;
    }
    // Reached only when the configured owner is not a valid schema name.
    QApplication::restoreOverrideCursor();
    showDatabaseError();
}

void TLogonDlg::showRefusal() {
    if (m_audience == LogonAudience::Administrators)
        textMessageBox(this, QLatin1String(kAdminRefusal));
    else
        catalogMessageBox(this, 42);
}

void TLogonDlg::showDatabaseError() {
    if (m_audience == LogonAudience::Administrators)
        textMessageBox(this, QLatin1String(kAdminDatabaseError));
    else
        catalogMessageBox(this, 54);
}

void TLogonDlg::showConnectionFailure(const QString& error) {
    // An open database made by a newer release gets message 61, whatever the error text says.
    if (m_ctx.db.isOpen() && m_ctx.db.isFromNewerRelease()) {
        catalogMessageBox(this, 61, QMessageBox::Critical);
        return;
    }
    // An embedded database is a file of this workstation: name it and what is wrong with it
    // rather than blame a server.
    const auto alias = odbc::findAlias(m_ctx.dbase.alias);
    // For an SQLite alias, message 63 shows the file's native path and the connection error on the
    // next line. An alias that is not found, or that uses another dialect, gets message 54.
    if (alias && alias->dialect == Dialect::Sqlite) {
        catalogDetailBox(this, 63, QDir::toNativeSeparators(alias->database) + "\n" + error,
                         QMessageBox::Critical);
        return;
    }
    catalogMessageBox(this, 54);
}

} // namespace orvo
