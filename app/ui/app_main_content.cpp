/*
 * Starts the background content worker and links its queue count to a status-bar label. The label
 * is created hidden. The worker receives the database alias, user id, password and prefix, a temp
 * directory for this process, the host name and the configured OCR languages, followed by the
 * thumbnail box taken from the image-size setting. It runs at low priority, and each
 * pendingChanged count is written into the label, which is shown only while the count is above
 * zero.
 */
#include "app_context.h"
#include "app_main.h"
#include "content_worker.h"
#include "form_helpers.h"
#include "import_preparation.h"
#include "message_catalog.h"
#include "ocr_engine.h"
#include "status_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QSysInfo>

namespace orvo {

void TAppMain::startContentWorker() {
    auto* waiting = new QLabel(m_status);
    waiting->setObjectName(QStringLiteral("lblContentQueue"));
    setTag(waiting, 0);
    waiting->hide();
    m_status->addPermanentWidget(waiting);

    m_content =
        new ContentWorker({m_ctx.db.alias(), m_ctx.dbase.userId, m_ctx.dbase.password, m_ctx.db.prefix()},
                          // One directory per program: two may run on one data root.
                          QDir(m_ctx.workspace.temp)
                              .filePath(QStringLiteral("content-%1").arg(QCoreApplication::applicationPid())),
                          QSysInfo::machineHostName(), ocr::configuredLanguages());
    m_content->setThumbnailBox(thumbnailBox(m_ctx.settings.ISize));
    // The count comes from the worker's thread; the label is changed on this one.
    connect(m_content, &ContentWorker::pendingChanged, waiting,
            [waiting = QPointer<QLabel>(waiting)](int count) {
                // The QPointer goes null once the label is destroyed, so a late count from the
                // worker is dropped instead of written to a deleted widget.
                if (!waiting)
                    return;
                waiting->setText(GetResString(140) + ' ' + QString::number(count));
                waiting->setVisible(count > 0);
            });
    m_content->start(QThread::LowPriority);
}

} // namespace orvo
