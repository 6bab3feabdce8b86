/*
 * A dialog for composing a new message or forwarding a thread. Receivers come from one TUsersDlg
 * that serves both To and CC. The documents list mixes file paths (items without the page role)
 * and repository pages (items with page and document id roles). The repository buttons and
 * addPages depend on setRepository having been called first. After forbidFiles, files are neither
 * shown nor accepted. Send passes files and pages to MessageSending; its progress signal drives
 * the bar, and its finished signal either accepts the dialog or shows the error.
 */
#include "new_msg_dlg.h"

#include "form_helpers.h"
#include "message_catalog.h"
#include "message_sending.h"
#include "page_picker_dlg.h"
#include "users_dlg.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orvo {

namespace {

// An entry of the documents list that is a repository page, not a file.
constexpr int kPageIdRole = Qt::UserRole;
// Set only on page entries; whether the page id role is present is what tells a page from a file
// path.
constexpr int kDocumentIdRole = Qt::UserRole + 1;

} // namespace

// The users dialog is created once, so opening To or CC again starts from its previous state.
TNewMsgDlg::TNewMsgDlg(Mailbox& mailbox, Importer& importer, int folderId, QWidget* parent)
    : QDialog(parent), m_mailbox(mailbox), m_folderId(folderId),
      m_sending(std::make_unique<MessageSending>(mailbox, importer)) {
    setObjectName("TNewMsgDlg");
    setTag(this, 9000);
    setWindowTitle(tr("New Message"));
    m_users = new TUsersDlg(mailbox.otherUsers(), this);
    btnTo = tagged(new QPushButton(tr("To ..."), this), 9001);
    btnTo->setObjectName("btnTo");
    btnCC = tagged(new QPushButton(tr("CC ..."), this), 9002);
    btnCC->setObjectName("btnCC");
    edtTo = tagged(new QLineEdit(this), 0);
    edtTo->setObjectName("edtTo");
    edtTo->setReadOnly(true);
    edtCC = tagged(new QLineEdit(this), 0);
    edtCC->setObjectName("edtCC");
    edtCC->setReadOnly(true);
    edtSubject = tagged(new QLineEdit(this), 0);
    edtSubject->setObjectName("edtSubject");
    // The subject is cut to the width the mailbox stores.
    edtSubject->setMaxLength(Mailbox::kSubjectWidth);
    PageControl1 = tagged(new QTabWidget(this), 9003);
    PageControl1->setObjectName("PageControl1");
    auto* message = tagged(new QWidget(PageControl1), 9009);
    message->setObjectName("TabMessage");
    Memo1 = tagged(new QPlainTextEdit(message), 0);
    Memo1->setObjectName("Memo1");
    auto* messageLayout = new QVBoxLayout(message);
    messageLayout->addWidget(Memo1);
    PageControl1->addTab(message, tr("Message"));
    auto* docs = tagged(new QWidget(PageControl1), 9004);
    docs->setObjectName("TabDocuments");
    lbDocs = tagged(new QListWidget(docs), 0);
    lbDocs->setObjectName("lbDocs");
    btnNewMsg = tagged(new QPushButton(tr("&Add ..."), docs), 9005);
    btnNewMsg->setObjectName("btnNewMsg");
    btnDelAttachment = tagged(new QPushButton(tr("&Remove"), docs), 9006);
    btnDelAttachment->setObjectName("btnDelAttachment");
    btnAddChecked = tagged(new QPushButton(tr("Add Checked &Pages"), docs), 30300);
    btnAddChecked->setObjectName("btnAddChecked");
    btnPickPages = tagged(new QPushButton(tr("From the &Repository ..."), docs), 30301);
    btnPickPages->setObjectName("btnPickPages");
    // Shown once the dialog is given the repository.
    btnAddChecked->hide();
    btnPickPages->hide();
    auto* docsLayout = new QGridLayout(docs);
    docsLayout->addWidget(lbDocs, 0, 0, 5, 1);
    docsLayout->addWidget(btnNewMsg, 0, 1);
    docsLayout->addWidget(btnAddChecked, 1, 1);
    docsLayout->addWidget(btnPickPages, 2, 1);
    docsLayout->addWidget(btnDelAttachment, 3, 1);
    docsLayout->setRowStretch(4, 1);
    PageControl1->addTab(docs, tr("Documents"));
    btnSend = tagged(new QPushButton(tr("&Send"), this), 9007);
    btnSend->setObjectName("btnSend");
    ProgressBar1 = tagged(new QProgressBar(this), 0);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setValue(0);
    lblStatus = tagged(new QLabel(this), 0);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(btnTo, 0, 0);
    layout->addWidget(edtTo, 0, 1);
    layout->addWidget(btnCC, 1, 0);
    layout->addWidget(edtCC, 1, 1);
    layout->addWidget(taggedLabel(this, "lblSubject", tr("Subject"), 9008, edtSubject), 2, 0);
    layout->addWidget(edtSubject, 2, 1);
    layout->addWidget(PageControl1, 3, 0, 1, 2);
    layout->addWidget(lblStatus, 4, 0, 1, 2);
    layout->addWidget(ProgressBar1, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend);
    layout->addLayout(buttons, 6, 0, 1, 2);
    resize(520, 420);

    connect(btnTo, &QPushButton::clicked, this, &TNewMsgDlg::btnToClick);
    // CC opens the same picker as To; one run sets the receiver and the copies together.
    connect(btnCC, &QPushButton::clicked, this, &TNewMsgDlg::btnToClick);
    connect(btnNewMsg, &QPushButton::clicked, this, &TNewMsgDlg::btnNewMsgClick);
    connect(btnDelAttachment, &QPushButton::clicked, this, &TNewMsgDlg::btnDelAttachmentClick);
    connect(btnAddChecked, &QPushButton::clicked, this, &TNewMsgDlg::btnAddCheckedClick);
    connect(btnPickPages, &QPushButton::clicked, this, &TNewMsgDlg::btnPickPagesClick);
    connect(btnSend, &QPushButton::clicked, this, &TNewMsgDlg::btnSendClick);
    // The maximum is set again on every step, so the total can change while sending.
    connect(m_sending.get(), &MessageSending::progress, this, [this](int done, int total) {
        ProgressBar1->setMaximum(total);
        ProgressBar1->setValue(done);
    });
    connect(m_sending.get(), &MessageSending::finished, this, &TNewMsgDlg::sendingFinished);
}

TNewMsgDlg::~TNewMsgDlg() = default;

void TNewMsgDlg::setSubject(const QString& subject) {
    edtSubject->setText(subject);
}

// Hides Add and removes the file entries, walking backwards so each deletion leaves the indices
// still to be visited unchanged; page entries stay.
void TNewMsgDlg::forbidFiles() {
    btnNewMsg->hide();
    for (int i = lbDocs->count() - 1; i >= 0; --i)
        if (!lbDocs->item(i)->data(kPageIdRole).isValid())
            delete lbDocs->item(i);
}

void TNewMsgDlg::addAttachment(const QString& path) {
    // Once files are forbidden, paths are ignored here as well as at the button.
    if (btnNewMsg->isHidden())
        return;
    lbDocs->addItem(path);
}

// db and rights are kept as pointers, so they must outlive the dialog.
void TNewMsgDlg::setRepository(DbEngine& db, const RightsMap& rights,
                               std::function<QVector<PageRef>()> checkedPages) {
    m_db = &db;
    m_rights = &rights;
    m_checkedPages = std::move(checkedPages);
    btnAddChecked->show();
    btnPickPages->show();
}

// Pages are dropped if Mailbox::unviewablePages refuses them or if their page id is already
// attached. For example, with pages 5, 7 and 9, where 7 is refused and 9 is attached, only 5 is
// added and the status names page 7.
void TNewMsgDlg::addPages(const QVector<PageRef>& pages) {
    if (!m_rights || pages.isEmpty())
        return;
    const QVector<PageRef> refused = m_mailbox.unviewablePages(pages, *m_rights);
    const auto among = [](const QVector<PageRef>& list, int pageId) {
        return std::any_of(list.begin(), list.end(),
                           [pageId](const PageRef& p) { return p.pageId == pageId; });
    };
    for (const PageRef& page : pages) {
        if (among(refused, page.pageId) || among(attachedPages(), page.pageId))
            continue;
        auto* item = new QListWidgetItem(page.name, lbDocs);
        item->setData(kPageIdRole, page.pageId);
        item->setData(kDocumentIdRole, page.documentId);
        item->setToolTip(GetResString(266));
    }
    // A batch with no refusals clears any earlier refusal from the status.
    if (refused.isEmpty())
        lblStatus->clear();
    else
        showRefusal(GetResString(260) + u' ' + Mailbox::pageNames(refused));
}

// Lists only the page entries, in list order, rebuilding each PageRef from the item's roles and
// its text.
QVector<PageRef> TNewMsgDlg::attachedPages() const {
    QVector<PageRef> pages;
    for (int i = 0; i < lbDocs->count(); ++i) {
        const QListWidgetItem* item = lbDocs->item(i);
        if (item->data(kPageIdRole).isValid())
            pages.append(PageRef{item->data(kPageIdRole).toInt(), item->data(kDocumentIdRole).toInt(),
                                 item->text(), QString(), QString()});
    }
    return pages;
}

QString TNewMsgDlg::receiver() const {
    return edtTo->text();
}

void TNewMsgDlg::btnAddCheckedClick() {
    const QVector<PageRef> pages = m_checkedPages ? m_checkedPages() : QVector<PageRef>();
    // No checked pages gives message 263 and adds nothing.
    if (pages.isEmpty()) {
        showRefusal(GetResString(263));
        return;
    }
    addPages(pages);
}

void TNewMsgDlg::btnPickPagesClick() {
    // Without a repository there is nothing to pick from; chosen pages go through the same
    // filtering as checked ones.
    if (!m_db || !m_rights)
        return;
    TPagePickerDlg picker(*m_db, *m_rights, this);
    if (picker.exec() == QDialog::Accepted)
        addPages(picker.chosenPages());
}

void TNewMsgDlg::btnToClick() {
    // A cancelled choice, or one with no receiver, leaves To, CC and m_cc unchanged.
    if (m_users->exec() != QDialog::Accepted || m_users->receiver().isEmpty())
        return;
    edtTo->setText(m_users->receiver());
    m_cc = m_users->copies();
    edtCC->setText(Mailbox::ccText(m_cc));
}

void TNewMsgDlg::btnNewMsgClick() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Attach"), QString(), tr("All Files (*)"));
    if (!file.isEmpty())
        addAttachment(file);
}

void TNewMsgDlg::btnDelAttachmentClick() {
    // With no current item this deletes a null pointer and does nothing.
    delete lbDocs->currentItem();
}

void TNewMsgDlg::showRefusal(const QString& text) {
    lblStatus->setText(text);
}

void TNewMsgDlg::btnSendClick() {
    // A second press while a send is running is ignored.
    if (m_sending->running())
        return;
    QStringList files;
    // Only entries without a page id are sent as files; pages go separately through attachedPages.
    for (int i = 0; i < lbDocs->count(); ++i)
        if (!lbDocs->item(i)->data(kPageIdRole).isValid())
            files << lbDocs->item(i)->text();
    lblStatus->clear();
    ProgressBar1->setValue(0);
    // m_rights is null if setRepository was never called.
    const RoutingResult result =
        m_sending->start({edtTo->text(), m_cc, edtSubject->text(), Memo1->toPlainText()}, m_folderId, files,
                         attachedPages(), m_rights);
    switch (result) {
    // Done means sending has started; the dialog closes only when finished reports no error.
    case RoutingResult::Done:
        // Once the rows are written the message must not go twice.
        btnSend->setEnabled(false);
        return;
    case RoutingResult::NoReceiver:
        showRefusal(GetResString(100));
        return;
    case RoutingResult::NotHolder:
        showRefusal(GetResString(101));
        return;
    case RoutingResult::NotAllowed:
        // Names the pages the sending refused, as MessageSending reports them.
        showRefusal(GetResString(264) + u' ' + Mailbox::pageNames(m_sending->refusedPages()));
        return;
    default:
        showRefusal(GetResString(102));
        return;
    }
}

// The bar is reset either way. An empty error accepts the dialog; any other error shows message
// 103 with the error, and the dialog stays open.
void TNewMsgDlg::sendingFinished(const QString& error) {
    ProgressBar1->setValue(0);
    if (error.isEmpty()) {
        accept();
        return;
    }
    showRefusal(GetResString(103) + u' ' + error);
}

} // namespace orvo
