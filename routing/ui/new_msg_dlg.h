#pragma once

#include "mailbox.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace orvo {

class Importer;
class MessageSending;
class TUsersDlg;

// "New Message": writes a new message with attachments (folder ID -1) or forwards the thread
// of the given message folder, which carries no new attachments.
class TNewMsgDlg : public QDialog {
    Q_OBJECT
public:
    TNewMsgDlg(Mailbox& mailbox, Importer& importer, int folderId, QWidget* parent = nullptr);
    ~TNewMsgDlg() override;

    void setSubject(const QString& subject);
    // A forward shares the thread's documents and adds none.
    void hideDocuments();
    // Adds a file to attach.
    void addAttachment(const QString& path);

public Q_SLOTS:
    // Both "To ..." and "CC ...": the receivers are chosen in the users dialog.
    void btnToClick();
    // Asks for a file to attach.
    void btnNewMsgClick();
    void btnDelAttachmentClick();
    // Writes the message and stores its attachments; the dialog closes when all went.
    void btnSendClick();

private:
    void sendingFinished(const QString& error);
    void showRefusal(const QString& text);

    Mailbox& m_mailbox;
    const int m_folderId;
    TUsersDlg* m_users;
    std::unique_ptr<MessageSending> m_sending;
    QStringList m_cc;
    QPushButton* btnTo;
    QPushButton* btnCC;
    QLineEdit* edtTo;
    QLineEdit* edtCC;
    QLineEdit* edtSubject;
    QTabWidget* PageControl1;
    QPlainTextEdit* Memo1;
    QListWidget* lbDocs;
    QPushButton* btnNewMsg;
    QPushButton* btnDelAttachment;
    QPushButton* btnSend;
    QProgressBar* ProgressBar1;
    QLabel* lblStatus;
};

} // namespace orvo
