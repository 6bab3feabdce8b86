#pragma once

#include "mailbox.h"

#include <QObject>
#include <memory>

namespace orvo {

class Importer;
class ImportPipeline;
struct ImportSummary;

// The origin text of an attachment's document: who sent it, as a routing attachment.
QString attachmentSource(const QString& userName);

// Sends one message: its rows first, then its attachments stored as new documents of the
// thread's message folder, on workers, with progress. Attachments that no longer exist are left
// out; a file that cannot be stored ends the sending there, the rows and documents already
// written stay.
class MessageSending : public QObject {
    Q_OBJECT
public:
    MessageSending(Mailbox& mailbox, Importer& importer, QObject* parent = nullptr);
    ~MessageSending() override;

    // Writes the rows and starts storing the attachments; anything but Done means nothing was
    // written and nothing started. finished() follows Done, at once when there is nothing to store.
    RoutingResult start(const OutgoingMessage& message, int threadFolderId, const QStringList& attachments);
    bool running() const;
    int folderId() const { return m_folderId; }

Q_SIGNALS:
    void progress(int done, int total);
    // `error` names the attachment that could not be stored and why; empty when all went.
    void finished(const QString& error);

private:
    void pipelineFinished(const ImportSummary& summary);

    Mailbox& m_mailbox;
    std::unique_ptr<ImportPipeline> m_pipeline;
    int m_folderId = -1;
};

} // namespace orvo
