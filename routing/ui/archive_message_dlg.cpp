/*
 * Files one routed message into a repository folder. The constructor fills the tree with only the
 * folders the given rights allow archiving into. Archive passes the message's folder id, the
 * tree's chosen folder and the rights to Mailbox::file. Only a Done result closes the dialog as
 * accepted. Any other result leaves it open with the reason in the status label, so the user can
 * pick again or cancel.
 */
#include "archive_message_dlg.h"

#include "folder_pane.h"
#include "form_helpers.h"
#include "mailbox.h"
#include "message_catalog.h"
#include "rights.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

TArchiveMessageDlg::TArchiveMessageDlg(DbEngine& db, const RightsMap& rights, Mailbox& mailbox,
                                       int messageFolderId, QWidget* parent)
    : QDialog(parent), m_rights(rights), m_mailbox(mailbox), m_messageFolderId(messageFolderId) {
    // The archive dialog in its message form: only the tree and its button.
    setObjectName("TArchiveDlg");
    setTag(this, 4000);
    setWindowTitle(tr("Archive"));
    tvArchive = new FolderPane(this);
    tvArchive->setObjectName("tvArchive");
    tvArchive->setEditable(false);
    // Folders without the ArchiveIntoFolder right never appear, so the tree cannot offer a target
    // the user may not file into.
    tvArchive->fill(foldersWithRight(db, rights, right::ArchiveIntoFolder));
    tvArchive->expandAll();
    lblStatus = tagged(new QLabel(this), 0);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    btnArchive = tagged(new QPushButton(tr("&Archive"), this), 4050);
    btnArchive->setObjectName("btnArchive");
    btnArchive->setDefault(true);
    btnCancel = tagged(new QPushButton(tr("&Cancel"), this), 30302);
    btnCancel->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvArchive);
    layout->addWidget(lblStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnArchive);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(360, 420);
    connect(btnArchive, &QPushButton::clicked, this, &TArchiveMessageDlg::btnArchiveClick);
    // Closing without filing leaves the message as it was.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TArchiveMessageDlg::btnArchiveClick() {
    WaitCursor wait;
    // The result alone picks the outcome; the dialog does no checks of its own before the call.
    switch (m_mailbox.file(m_messageFolderId, tvArchive->selectedFolderId(), m_rights)) {
    case RoutingResult::Done:
        // Accepted is what the caller tests to learn that the message was filed.
        accept();
        return;
    case RoutingResult::NoFolder:
        lblStatus->setText(GetResString(104));
        return;
    case RoutingResult::NotHolder:
        lblStatus->setText(GetResString(105));
        return;
    case RoutingResult::NotAllowed:
        lblStatus->setText(GetResString(106));
        return;
    // Any result not named above, including a failure, gets the same general message and keeps the
    // dialog open.
    default:
        lblStatus->setText(GetResString(107));
        return;
    }
}

} // namespace orvo
