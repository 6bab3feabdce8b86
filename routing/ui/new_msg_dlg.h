#pragma once

#include "mailbox.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace orvo {

class DbEngine;
class Importer;
class MessageSending;
class RightsMap;
class TUsersDlg;

// "New Message": writes a new message with attachments (folder ID -1) or forwards the thread
// of the given message folder. Attachments are files from disk and pages of the repository that
// the user may view; a forward adds no files.
class TNewMsgDlg : public QDialog {
    Q_OBJECT
public:
    TNewMsgDlg(Mailbox& mailbox, Importer& importer, int folderId, QWidget* parent = nullptr);
    ~TNewMsgDlg() override;

    void setSubject(const QString& subject);
    // A forward shares the thread's documents and adds no files.
    void forbidFiles();
    // Adds a file to attach.
    void addAttachment(const QString& path);
    // Lets repository pages go with the message: those checked in the page list (`checkedPages`)
    // and those chosen in the page picker.
    void setRepository(DbEngine& db, const RightsMap& rights, std::function<QVector<PageRef>()> checkedPages);
    // Adds the pages the user may view, each once; the others are named in the status text.
    void addPages(const QVector<PageRef>& pages);
    QVector<PageRef> attachedPages() const;
    // The receiver chosen for the main delivery.
    QString receiver() const;

public Q_SLOTS:
    // Both "To ..." and "CC ...": the receivers are chosen in the users dialog.
    void btnToClick();
    // Asks for a file to attach.
    void btnNewMsgClick();
    void btnDelAttachmentClick();
    // Adds the pages checked in the page list.
    void btnAddCheckedClick();
    // Adds the pages chosen in the page picker.
    void btnPickPagesClick();
    // Writes the message and stores its attachments; the dialog closes when all went.
    void btnSendClick();

private:
    void sendingFinished(const QString& error);
    void showRefusal(const QString& text);

    Mailbox& m_mailbox;
    const int m_folderId;
    DbEngine* m_db = nullptr;
    const RightsMap* m_rights = nullptr;
    std::function<QVector<PageRef>()> m_checkedPages;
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
    QPushButton* btnAddChecked;
    QPushButton* btnPickPages;
    QPushButton* btnSend;
    QProgressBar* ProgressBar1;
    QLabel* lblStatus;
};

} // namespace orvo
