/*
 * Runs OCR of one document's pages on a pool of its own while keeping the texts in page order.
 * m_pending queues every page after the last collected one, either a ready text or a future.
 * collectOldest takes from its front, so later texts wait behind any page still being read. After
 * the first failure or stop, no further texts are kept and addPicture refuses new pages.
 */
#include "ocr_pages.h"

#include "ocr_engine.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

OcrPages::OcrPages(QString languages, QString workDir, std::function<bool()> goOn, int parallel)
    : m_languages(std::move(languages)), m_workDir(std::move(workDir)), m_goOn(std::move(goOn)) {
    // A parallel of zero or less uses the machine's ideal thread count, never fewer than one.
    m_pool.setMaxThreadCount(parallel > 0 ? parallel : std::max(1, QThread::idealThreadCount()));
}

OcrPages::~OcrPages() {
    // Running tasks use this object's members, so it waits for them first.
    m_pool.waitForDone();
}

void OcrPages::addText(const QString& text) {
    // With nothing queued ahead, the text can go straight into the page list.
    if (m_pending.isEmpty())
        m_texts << text;
    else
        m_pending.append(text);
}

bool OcrPages::addPicture(QImage page, int dpi) {
    // Blocks on the oldest page until a thread is free, so no more pictures are held than threads.
    while (m_error.isEmpty() && m_reading >= m_pool.maxThreadCount())
        collectOldest();
    if (!m_error.isEmpty())
        return false;
    m_pending.append(QtConcurrent::run(&m_pool, [this, page = std::move(page), dpi] {
        Result r;
        r.text = ocr::readImage(page, m_languages, m_workDir, dpi, &r.error, &m_otherScript);
        return r;
    }));
    ++m_reading;
    return true;
}

bool OcrPages::collectOldest() {
    while (!m_pending.isEmpty()) {
        auto& next = m_pending.first();
        if (auto* text = std::get_if<QString>(&next)) {
            m_texts << *text;
            m_pending.removeFirst();
            continue;
        }
        const Result r = std::get<QFuture<Result>>(next).result();
        m_pending.removeFirst();
        --m_reading;
        if (!m_error.isEmpty())
            continue; // a page before it failed: what follows is not kept
        if (!r.text) {
            m_error = r.error;
        } else {
            m_texts << *r.text;
            ++m_ocrPages;
            // goOn is asked only after a page read by OCR, not after ready texts.
            if (m_goOn && !m_goOn())
                m_error = QStringLiteral("reading was stopped");
        }
        // The ready texts behind it go with it.
        while (!m_pending.isEmpty() && std::holds_alternative<QString>(m_pending.first())) {
            if (m_error.isEmpty())
                m_texts << std::get<QString>(m_pending.first());
            m_pending.removeFirst();
        }
        return m_error.isEmpty();
    }
    return m_error.isEmpty();
}

bool OcrPages::finish() {
    while (!m_pending.isEmpty())
        collectOldest();
    return m_error.isEmpty();
}

} // namespace orvo
