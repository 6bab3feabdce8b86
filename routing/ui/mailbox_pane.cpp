/*
 * Builds the workflow pane: a toolbar, inbox and outbox grids on tabs above, and below them a tab
 * panel with the open message, its documents and its thread's flow. Refresh loads the active box
 * from the owned Mailbox into its model and selects the first row. That row change reaches
 * DBGrid1CellClick, which copies the row into m_open and fills the lower panel. lbDocsClick
 * fetches a document of m_open through a Depot and shows it in the viewer. For a picture it
 * records m_shown, m_shownThread and m_shownFile, which saveAnnotations and documentOnScreen rely
 * on later. The commands act on currentMessage and then reload or reopen the message so the panel
 * and the holderChanged buttons follow the new state.
 */
#include "mailbox_pane.h"

#include "annotation_store.h"
#include "annotation_tools.h"
#include "app_context.h"
#include "archive_message_dlg.h"
#include "depot.h"
#include "document_type.h"
#include "folder_pane.h"
#include "form_helpers.h"
#include "image_page.h"
#include "importer.h"
#include "mailbox_model.h"
#include "message_catalog.h"
#include "message_sending.h"
#include "new_msg_dlg.h"
#include "orvo_config.h"
#include "rights.h"
#include "viewer_pane.h"

#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Height of the message panel in pixels, used by readLayout when the configuration holds no saved
// value.
constexpr int kDefaultMessagePanel = 260;
// Roles on each lbDocs item holding the page id and the depot document id; selectedDocument reads
// them back.
constexpr int kPageIdRole = Qt::UserRole;
constexpr int kDepotIdRole = Qt::UserRole + 1;

// A read-only grid that selects one whole row at a time. widths apply by column index, so a
// shorter list leaves the remaining columns at their default width, and the last column stretches.
QTableView* makeGrid(QWidget* parent, const char* name, int tag, MailboxModel* model,
                     const QList<int>& widths) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    setTag(grid, tag);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
    return grid;
}

// A tab page of its own around a view, so that the page's caption and the view's column titles
// are translated by their own tags.
QWidget* tabPage(QTabWidget* tabs, const char* name, int tag, QWidget* view) {
    auto* page = tagged(new QWidget(tabs), tag);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return page;
}

} // namespace

TMailboxPane::TMailboxPane(AppContext& ctx, const RightsMap& rights, ViewerPane* viewer, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_rights(rights), m_viewer(viewer),
      m_mailbox(std::make_unique<Mailbox>(ctx.db, ctx.audit, ctx.user.name)) {
    setObjectName("MailboxPane");
    using F = MailboxModel::Field;
    // Each column pairs a field with its title; a column's index is its position in the list,
    // which setSortColumn and titleClick rely on.
    m_inbox = new MailboxModel(
        {{F::From, tr("From")}, {F::Date, tr("Received")}, {F::Subject, tr("Subject")}}, this);
    m_outbox =
        new MailboxModel({{F::To, tr("To")}, {F::Date, tr("Sent")}, {F::Subject, tr("Subject")}}, this);
    m_flow = new MailboxModel(
        {{F::From, tr("From")}, {F::To, tr("To")}, {F::Date, tr("Date")}, {F::Subject, tr("Subject")}}, this);
    // Both boxes start sorted by the date.
    m_inbox->setSortColumn(1);
    m_outbox->setSortColumn(1);

    auto* bar = new QToolBar(this);
    bar->setObjectName("ToolBarRouting");
    btnNewMsg = iconButton(bar, "btnNewMsg", "mail-message-new", tr("New Message"), 2300);
    btnForward = iconButton(bar, "btnForward", "mail-forward", tr("Forward"), 2301);
    btnArchiveMessage = iconButton(bar, "btnArchiveMessage", "document-save", tr("Archive"), 2302);
    btnRefresh = iconButton(bar, "btnRefresh", "view-refresh", tr("Refresh"), 2303);
    btnDeleteMsg = iconButton(bar, "btnDeleteMsg", "edit-delete", tr("Delete"), 2304);
    for (QToolButton* b : {btnNewMsg, btnForward, btnArchiveMessage, btnRefresh, btnDeleteMsg})
        bar->addWidget(b);
    // Both stay disabled until opening a message emits holderChanged(true).
    btnForward->setEnabled(false);
    btnArchiveMessage->setEnabled(false);

    Splitter3 = new QSplitter(Qt::Vertical, this);
    Splitter3->setObjectName("Splitter3");
    PageControl3 = tagged(new QTabWidget(Splitter3), 2305);
    PageControl3->setObjectName("PageControl3");
    // Created without a parent; the layout built in tabPage reparents each grid into its tab page.
    DBGrid1 = makeGrid(nullptr, "DBGrid1", 2307, m_inbox, {201, 174, 380});
    DBGrid2 = makeGrid(nullptr, "DBGrid2", 2308, m_outbox, {201, 174, 380});
    PageControl3->addTab(tabPage(PageControl3, "TabInbox", 2310, DBGrid1), tr("&Inbox"));
    PageControl3->addTab(tabPage(PageControl3, "TabOutbox", 2311, DBGrid2), tr("&Outbox"));

    PageControl4 = tagged(new QTabWidget(Splitter3), 2306);
    PageControl4->setObjectName("MessagePanel");
    auto* message = tagged(new QWidget(PageControl4), 2312);
    message->setObjectName("TabMessage");
    lblSubject = tagged(new QLabel(message), 0);
    lblSubject->setObjectName("lblSubject");
    lblCC = tagged(new QLabel(message), 0);
    lblCC->setObjectName("lblCC");
    memMessage = tagged(new QPlainTextEdit(message), 0);
    memMessage->setObjectName("memMessage");
    memMessage->setReadOnly(true);
    auto* messageLayout = new QVBoxLayout(message);
    messageLayout->addWidget(lblSubject);
    messageLayout->addWidget(lblCC);
    messageLayout->addWidget(memMessage);
    // Like the grids, the list gets its parent from the tab page's layout.
    lbDocs = tagged(new QListWidget, 0);
    lbDocs->setObjectName("lbDocs");
    // Only the first three flow columns get widths; Subject is last and stretches.
    DBGrid3 = makeGrid(nullptr, "DBGrid3", 2309, m_flow, {120, 120, 174});
    PageControl4->addTab(message, tr("&Message"));
    PageControl4->addTab(tabPage(PageControl4, "TabDocuments", 2313, lbDocs), tr("&Documents"));
    PageControl4->addTab(tabPage(PageControl4, "TabFlow", 2314, DBGrid3), tr("Flow"));
    Splitter3->addWidget(PageControl3);
    Splitter3->addWidget(PageControl4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(Splitter3);

    connect(btnNewMsg, &QToolButton::clicked, this, &TMailboxPane::btnNewMsgClick);
    connect(btnForward, &QToolButton::clicked, this, &TMailboxPane::btnForwardClick);
    connect(btnArchiveMessage, &QToolButton::clicked, this, &TMailboxPane::btnArchiveMessageClick);
    connect(btnRefresh, &QToolButton::clicked, this, &TMailboxPane::Refresh);
    connect(btnDeleteMsg, &QToolButton::clicked, this, &TMailboxPane::btnDeleteMsgClick);
    // Switching between Inbox and Outbox reloads the box that has become active.
    connect(PageControl3, &QTabWidget::currentChanged, this, &TMailboxPane::Refresh);
    for (QTableView* g : {DBGrid1, DBGrid2}) {
        // DBGrid1CellClick takes no arguments, so the index sent by the signal is dropped and the
        // row is read again through currentMessage.
        connect(g, &QTableView::clicked, this, &TMailboxPane::DBGrid1CellClick);
        // Moving through the rows with the keyboard opens them as well.
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TMailboxPane::DBGrid1CellClick);
        // The header section index is taken as the sort column of the active box.
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMailboxPane::titleClick);
    }
    connect(lbDocs, &QListWidget::itemClicked, this, &TMailboxPane::lbDocsClick);
    connect(lbDocs, &QListWidget::itemActivated, this, &TMailboxPane::lbDocsClick);
    // Forward and Archive are enabled together, and only while the open message may be forwarded.
    connect(this, &TMailboxPane::holderChanged, this, [this](bool holds) {
        btnForward->setEnabled(holds);
        btnArchiveMessage->setEnabled(holds);
    });
    // Saves the height of the lower panel, the splitter's second widget; readLayout reads it back
    // under the same section and key.
    connect(Splitter3, &QSplitter::splitterMoved, this,
            [this] { configIni().writeInteger("LayOut", "MessagePanel", Splitter3->sizes().value(1)); });
}

TMailboxPane::~TMailboxPane() = default;

// The upper part gets whatever height is left, but never less than 100. For example, with a height
// of 700 and a saved panel of 260 the sizes are 440 and 260; with a height of 300 they are 100 and
// 260.
void TMailboxPane::readLayout() {
    const int panel = configIni().readInteger("LayOut", "MessagePanel", kDefaultMessagePanel);
    Splitter3->setSizes({qMax(100, height() - panel), panel});
}

// Index 0 is the Inbox tab because it is added first.
bool TMailboxPane::inboxActive() const {
    return PageControl3->currentIndex() == 0;
}

QTableView* TMailboxPane::grid(bool inbox) const {
    return inbox ? DBGrid1 : DBGrid2;
}

MailboxModel* TMailboxPane::model(bool inbox) const {
    return inbox ? m_inbox : m_outbox;
}

// Mailbox::box returns the rows already ordered by the model's sort column, so sorting is done at
// load time rather than in the model.
void TMailboxPane::Refresh() {
    const bool inbox = inboxActive();
    MailboxModel* m = model(inbox);
    m->setRows(m_mailbox->box(inbox ? MailBox::Inbox : MailBox::Outbox, m->sortColumn()));
    // The first row is opened as it becomes current; an empty box clears the pane.
    if (m->rowCount() > 0)
        grid(inbox)->selectRow(0);
    else
        DBGrid1CellClick();
}

// Only the active box's model takes the new column; the other box keeps its own until it is shown
// and sorted.
void TMailboxPane::titleClick(int column) {
    model(inboxActive())->setSortColumn(column);
    Refresh();
}

// Returns a copy of the active grid's current row, or nothing when the grid has no current index
// or rowAt yields no row.
std::optional<RoutingRow> TMailboxPane::currentMessage() const {
    const bool inbox = inboxActive();
    const QModelIndex index = grid(inbox)->currentIndex();
    if (const RoutingRow* r = index.isValid() ? model(inbox)->rowAt(index.row()) : nullptr)
        return *r;
    return std::nullopt;
}

// A current item that is not selected counts as no selection. The PageRef is rebuilt from the
// item's roles and text, and its last two strings are left empty.
std::optional<PageRef> TMailboxPane::selectedDocument() const {
    const QListWidgetItem* item = lbDocs->currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return PageRef{item->data(kPageIdRole).toInt(), item->data(kDepotIdRole).toInt(), item->text(), QString(),
                   QString()};
}

// Needs both an open message and a selected document. The rights are asked for the open message's
// folder, not the folder of the document on screen.
std::optional<int> TMailboxPane::selectedDocumentRights() const {
    const std::optional<PageRef> doc = selectedDocument();
    if (!m_open || !doc)
        return std::nullopt;
    return m_mailbox->documentRights(m_open->folderId, doc->documentId, m_rights);
}

// Resets m_open and empties every part of the lower panel. m_shown and m_shownThread are left as
// they are, so a later save still targets the document the viewer shows.
void TMailboxPane::clearMessage() {
    m_open.reset();
    lblSubject->clear();
    lblCC->clear();
    memMessage->clear();
    lbDocs->clear();
    m_flow->setRows({});
}

// Always clears first, so a failed or empty selection never leaves the previous message on show.
void TMailboxPane::DBGrid1CellClick() {
    clearMessage();
    m_open = currentMessage();
    if (!m_open) {
        // With no row there is nothing to forward or file, so the holder commands are turned off.
        Q_EMIT holderChanged(false);
        return;
    }
    const int folder = m_open->folderId;
    Q_EMIT holderChanged(m_mailbox->mayForward(folder));
    lblSubject->setText(m_open->subject);
    lblCC->setText(m_open->ccText);
    memMessage->setPlainText(m_open->message);
    // Each entry keeps its page id and depot id under the roles that selectedDocument reads.
    for (const PageRef& doc : m_mailbox->documents(folder)) {
        auto* item = new QListWidgetItem(doc.name, lbDocs);
        item->setData(kPageIdRole, doc.pageId);
        item->setData(kDepotIdRole, doc.documentId);
    }
    m_flow->setRows(m_mailbox->flow(folder));
    // The list was just rebuilt with nothing selected, so listeners re-judge their commands.
    Q_EMIT documentSelected();
}

// Valid only while the viewer still shows the same file that was recorded when the picture was
// opened. An empty m_shownFile means no picture was recorded.
std::optional<int> TMailboxPane::documentOnScreen() const {
    if (!m_shown || m_shownFile.isEmpty() || m_viewer->shownFile() != m_shownFile)
        return std::nullopt;
    return m_shown->documentId;
}

void TMailboxPane::lbDocsClick() {
    Q_EMIT statusMessage(QString(), Indicator::Green);
    const std::optional<PageRef> doc = selectedDocument();
    // Emitted before any check, so dependent commands are re-judged even when nothing ends up
    // being shown.
    Q_EMIT documentSelected();
    if (!m_open || !doc)
        return;
    // Marks changed on the document shown are saved or let go first, as the user answers, before
    // anything takes its place.
    if (!m_viewer->settleUnsavedMarks(this))
        return;
    // Cleared before the checks that may stop here, so a failed show leaves no earlier document
    // for saveAnnotations to write to.
    m_shown.reset();
    // A thread that may not be viewed shows nothing and only asks for help topic 40.
    if (!m_mailbox->isViewable(m_open->folderId)) {
        Q_EMIT helpRequested(40);
        return;
    }
    WaitCursor wait;
    // A Depot is built on each click from the shared context; it fetches the document into the
    // workspace's temp folder.
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    QString error;
    const QString path = depot.GetDocumentFromServer(doc->documentId, m_ctx.workspace.temp, &error);
    // An empty path and a path to a missing file are treated the same way, and the viewer shows
    // the error text.
    if (path.isEmpty() || !QFile::exists(path)) {
        m_viewer->showProblem(tr("%1 cannot be shown: %2").arg(doc->name, error));
        return;
    }
    // If the type lists cannot be read, the viewer keeps the lists it already has.
    if (const auto lists = readDocumentTypeLists(m_ctx.db))
        m_viewer->setTypeLists(*lists);
    m_viewer->showDocument(path);
    // Only documents shown as pictures are recorded for annotation. Other documents are still
    // shown, but m_shown stays empty, so saveAnnotations refuses them.
    if (m_viewer->currentPage() == ViewerPage::Image) {
        m_shown = doc;
        m_shownThread = m_open->folderId;
        m_shownFile = m_viewer->shownFile();
        // Without any rights the value becomes 0, so both annotation rights below are off.
        const int rights = m_mailbox->documentRights(m_open->folderId, doc->documentId, m_rights).value_or(0);
        m_viewer->imagePage()->setAnnotationRights(true, IsBitOn(rights, right::ModifyAnnotations),
                                                   IsBitOn(rights, right::AnnotationHistory));
        AnnotationStore store(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
        QList<AnnotationMark> marks;
        // A failed load is reported in red, but the document stays on screen and is still recorded
        // as shown.
        if (store.load(doc->documentId, &marks, &error))
            m_viewer->imagePage()->annotations()->layer()->set()->load(marks);
        else
            Q_EMIT statusMessage(error, Indicator::Red);
    }
    // The audit record is written for every document handed to the viewer, picture or not.
    m_ctx.audit.AppendAuditRecord(audit::ViewRoutedDocument, doc->name, doc->documentId, path);
}

// Checks run in order: a picture must be recorded, its rights must still exist, and they must
// include ModifyAnnotations; any failed check reports in red and writes nothing.
void TMailboxPane::saveAnnotations() {
    if (!m_shown) {
        Q_EMIT statusMessage(GetResString(362), Indicator::Red);
        return;
    }
    // The right as it stands now: the thread may have been filed or the pages' lists changed.
    const std::optional<int> rights = m_mailbox->documentRights(m_shownThread, m_shown->documentId, m_rights);
    // No rights at all, for example once the thread is filed, gives message 40.
    if (!rights) {
        Q_EMIT statusMessage(GetResString(40), Indicator::Red);
        return;
    }
    if (!IsBitOn(*rights, right::ModifyAnnotations)) {
        Q_EMIT statusMessage(GetResString(44) + u' ' + m_shown->name, Indicator::Red);
        return;
    }
    AnnotationSet* set = m_viewer->imagePage()->annotations()->layer()->set();
    AnnotationStore store(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    QString error;
    WaitCursor wait;
    if (store.save(m_shown->documentId, set->marks(), m_shown->name, true, &error)) {
        // Only after a successful save does the set count its marks as saved; a failed save leaves
        // them unsaved.
        set->markSaved();
        Q_EMIT statusMessage(GetResString(360).arg(m_shown->name), Indicator::Blue);
    } else {
        Q_EMIT statusMessage(GetResString(361).arg(m_shown->name, error), Indicator::Red);
    }
}

// folderId -1 starts a new thread; a value of 0 or more forwards that thread. Without readable
// document type lists no dialog opens and message 102 is shown in red.
void TMailboxPane::compose(int folderId, const QString& subject) {
    const auto lists = readDocumentTypeLists(m_ctx.db);
    if (!lists) {
        Q_EMIT statusMessage(GetResString(102), Indicator::Red);
        return;
    }
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    Importer importer(depot, m_ctx.workspace, *lists, m_ctx.settings.ISize,
                      attachmentSource(m_ctx.user.name));
    TNewMsgDlg dlg(*m_mailbox, importer, folderId, this);
    // Asks m_checkedPages each time it is called, so the dialog sees the pages checked at the
    // moment the user adds them. Without a source it yields an empty list.
    const auto checked = [this] { return m_checkedPages ? m_checkedPages() : QVector<PageRef>(); };
    dlg.setRepository(m_ctx.db, m_rights, checked);
    // A forward keeps the thread's subject and allows no file attachments, only repository pages.
    if (folderId >= 0) {
        dlg.setSubject(subject);
        dlg.forbidFiles();
    } else {
        // A message started with pages checked takes them along.
        dlg.addPages(checked());
    }
    // The receiver named in the status is the To field of the dialog as it was accepted.
    if (dlg.exec() == QDialog::Accepted)
        Q_EMIT statusMessage(GetResString(267) + u' ' + dlg.receiver(), Indicator::Green);
}

void TMailboxPane::btnNewMsgClick() {
    compose(-1, QString());
    // Reloads even when the dialog was cancelled, so a sent message appears if the active box
    // lists it.
    Refresh();
}

void TMailboxPane::btnForwardClick() {
    const std::optional<RoutingRow> row = currentMessage();
    if (!row)
        return;
    compose(row->folderId, row->subject);
    // Reopens the current message, since forwarding can change whether the user still holds it.
    DBGrid1CellClick();
}

void TMailboxPane::btnArchiveMessageClick() {
    const std::optional<RoutingRow> row = currentMessage();
    if (!row)
        return;
    TArchiveMessageDlg dlg(m_ctx.db, m_rights, *m_mailbox, row->folderId, this);
    const bool filed = dlg.exec() == QDialog::Accepted;
    if (filed)
        Q_EMIT messageFiled();
    DBGrid1CellClick();
    // Said once the message pane shows the filed state.
    if (filed)
        Q_EMIT statusMessage(GetResString(268) + u' ' + dlg.tree()->selectedPath(), Indicator::Green);
}

void TMailboxPane::btnDeleteMsgClick() {
    const std::optional<RoutingRow> row = currentMessage();
    if (!row)
        return;
    // Hides the row in the box on show, by the row's id, and then reloads that box.
    m_mailbox->hide(row->id, inboxActive() ? MailBox::Inbox : MailBox::Outbox);
    Refresh();
}

} // namespace orvo
