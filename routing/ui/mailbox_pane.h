#pragma once

#include "mailbox.h"
#include "status_layout.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;

namespace orvo {

struct AppContext;
class MailboxModel;
class RightsMap;
class ViewerPane;

// The "Workflow" page of the explorer: the inbox and outbox grids, the open message with its
// documents and the flow of its thread, and the commands on them.
class TMailboxPane : public QWidget {
    Q_OBJECT
public:
    TMailboxPane(AppContext& ctx, const RightsMap& rights, ViewerPane* viewer, QWidget* parent = nullptr);
    ~TMailboxPane() override;

    Mailbox& mailbox() { return *m_mailbox; }
    bool inboxActive() const;
    // The row the active grid has selected.
    std::optional<RoutingRow> currentMessage() const;
    // The document selected in the open message's list.
    std::optional<PageRef> selectedDocument() const;
    // The routed picture the viewer shows, by its depot ID; nothing once the viewer shows
    // another file.
    std::optional<int> documentOnScreen() const;
    // The user's rights on the selected document, judged afresh as the database view judges a
    // page's (Mailbox::documentRights); nothing without one, or once its thread is filed.
    std::optional<int> selectedDocumentRights() const;
    // Reads the height of the message panel.
    void readLayout();
    // Where the pages checked in the explorer's page list come from, for a message to take.
    void setCheckedPagesSource(std::function<QVector<PageRef>()> source) {
        m_checkedPages = std::move(source);
    }

public Q_SLOTS:
    // Reloads the active box, sorted as its grid is.
    void Refresh();
    // Opens the selected message: its text, documents and flow, and the holder's commands.
    void DBGrid1CellClick();
    // Shows the selected document of the open message, unless the thread has been filed.
    void lbDocsClick();
    // A click on a column title sorts the box by that column.
    void titleClick(int column);
    void btnNewMsgClick();
    void btnForwardClick();
    void btnArchiveMessageClick();
    void btnDeleteMsgClick();
    // Saves the marks drawn over the document on screen as its new annotation set, with the
    // right to modify annotations on it.
    void saveAnnotations();

Q_SIGNALS:
    // The open message may (or may not) be forwarded and filed by the user.
    void holderChanged(bool holds);
    void helpRequested(int number);
    void statusMessage(const QString& text, Indicator indicator);
    // A thread was filed into a folder of the repository.
    void messageFiled();
    // Another document (or none) is selected: the commands that follow it are to be judged anew.
    void documentSelected();

private:
    QTableView* grid(bool inbox) const;
    MailboxModel* model(bool inbox) const;
    // Opens the composing dialog for a new thread (-1) or for forwarding one.
    void compose(int folderId, const QString& subject);
    void clearMessage();

    AppContext& m_ctx;
    const RightsMap& m_rights;
    ViewerPane* m_viewer;
    std::unique_ptr<Mailbox> m_mailbox;
    std::optional<RoutingRow> m_open; // the message on show
    // The document on screen and its thread, whose marks a save stores.
    std::optional<PageRef> m_shown;
    int m_shownThread = -1;
    QString m_shownFile; // the viewer's file of it
    std::function<QVector<PageRef>()> m_checkedPages;
    QToolButton* btnNewMsg;
    QToolButton* btnForward;
    QToolButton* btnArchiveMessage;
    QToolButton* btnRefresh;
    QToolButton* btnDeleteMsg;
    QTabWidget* PageControl3;
    QTableView* DBGrid1;
    QTableView* DBGrid2;
    MailboxModel* m_inbox;
    MailboxModel* m_outbox;
    QSplitter* Splitter3;
    QTabWidget* PageControl4;
    QLabel* lblSubject;
    QLabel* lblCC;
    QPlainTextEdit* memMessage;
    QListWidget* lbDocs;
    QTableView* DBGrid3;
    MailboxModel* m_flow;
};

} // namespace orvo
