#pragma once

#include "mailbox.h"

#include <QObject>
#include <memory>

namespace orvo {

class Importer;
class ImportPipeline;
class RightsMap;
struct ImportSummary;

// The origin text of an attachment's document: who sent it, as a routing attachment.
QString attachmentSource(const QString& userName);

// Sends one message: its rows first, then the repository pages it carries and its attached files,
// all as documents of the thread's message folder; the files are stored on workers, with progress.
// A message with a page the sender may not view is not sent at all. Files that no longer exist are
// left out; a file that cannot be stored ends the sending there, the rows and documents already
// written stay.
class MessageSending : public QObject {
    Q_OBJECT
public:
    MessageSending(Mailbox& mailbox, Importer& importer, QObject* parent = nullptr);
    ~MessageSending() override;

    // Writes the rows, the pages and starts storing the attachments; anything but Done means
    // nothing was written and nothing started (NotAllowed: a page the user may not view, named by
    // refusedPages()). finished() follows Done, at once when there is nothing to store.
    RoutingResult start(const OutgoingMessage& message, int threadFolderId, const QStringList& attachments,
                        const QVector<PageRef>& pages = {}, const RightsMap* rights = nullptr);
    // The pages that kept the last start() from sending, or that could not go with it.
    const QVector<PageRef>& refusedPages() const { return m_refusedPages; }
    bool running() const;
    int folderId() const { return m_folderId; }

Q_SIGNALS:
    void progress(int done, int total);
    // `error` names the attachment that could not be stored and why, or the pages that could not
    // go; empty when all went.
    void finished(const QString& error);

private:
    void pipelineFinished(const ImportSummary& summary);
    QString pagesLeftBehind() const;

    Mailbox& m_mailbox;
    std::unique_ptr<ImportPipeline> m_pipeline;
    int m_folderId = -1;
    QVector<PageRef> m_refusedPages;
};

} // namespace orvo
