/*
 * Sends a message through the Mailbox, then stores its existing attachment files on an
 * ImportPipeline and reports the outcome once through finished(). start() first checks the carried
 * pages against the sender's rights, then writes the rows, attaches the pages and hands the files
 * to the pipeline. Either pipelineFinished() or a zero-delay timer then emits finished().
 * m_refusedPages is cleared by each start() and read when finished() is built.
 */
#include "message_sending.h"

#include "import_pipeline.h"
#include "message_catalog.h"

#include <QFileInfo>
#include <QTimer>

namespace orvo {

QString attachmentSource(const QString& userName) {
    return GetResString(53) + u':' + userName;
}

MessageSending::MessageSending(Mailbox& mailbox, Importer& importer, QObject* parent)
    : QObject(parent), m_mailbox(mailbox), m_pipeline(std::make_unique<ImportPipeline>(importer)) {
    connect(m_pipeline.get(), &ImportPipeline::progress, this, &MessageSending::progress);
    // The first file that cannot be stored ends the sending.
    connect(m_pipeline.get(), &ImportPipeline::refused, m_pipeline.get(), &ImportPipeline::cancel);
    connect(m_pipeline.get(), &ImportPipeline::finished, this, &MessageSending::pipelineFinished);
}

MessageSending::~MessageSending() = default;

bool MessageSending::running() const {
    return m_pipeline->running();
}

RoutingResult MessageSending::start(const OutgoingMessage& message, int threadFolderId,
                                    const QStringList& attachments, const QVector<PageRef>& pages,
                                    const RightsMap* rights) {
    // A second start() while files are still being stored fails at once and leaves the last
    // refused pages as they were.
    if (running())
        return RoutingResult::Failed;
    m_refusedPages.clear();
    if (!pages.isEmpty()) {
        // Without a rights map every page counts as refused, so pages never reach attachPages()
        // with a null rights pointer.
        m_refusedPages = rights ? m_mailbox.unviewablePages(pages, *rights) : pages;
        if (!m_refusedPages.isEmpty())
            return RoutingResult::NotAllowed;
    }
    int folder = -1;
    const RoutingResult sent = m_mailbox.send(message, threadFolderId, &folder);
    if (sent != RoutingResult::Done)
        return sent;
    m_folderId = folder;
    // A page withdrawn from the user since the check above stays behind; finished() names it.
    if (!pages.isEmpty())
        m_mailbox.attachPages(folder, pages, *rights, &m_refusedPages);
    QStringList files;
    for (const QString& f : attachments)
        if (QFileInfo(f).isFile())
            files << f;
    if (files.isEmpty() || !m_pipeline->start(files, folder))
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(pagesLeftBehind()); });
    return RoutingResult::Done;
}

QString MessageSending::pagesLeftBehind() const {
    return Mailbox::pageNames(m_refusedPages);
}

void MessageSending::pipelineFinished(const ImportSummary& summary) {
    // Only the first refused file is named; with none refused, the pages left behind by
    // attachPages() are reported instead, or an empty text.
    const QString file = summary.refused.value(0);
    Q_EMIT finished(file.isEmpty() ? pagesLeftBehind() : file);
}

} // namespace orvo
