#pragma once

#include "annotation_store.h"
#include "audit.h"
#include "content_queue.h"
#include "depot.h"
#include "logon.h"
#include "text_extractor.h"

#include <QString>
#include <functional>

namespace orvo {

class DbEngine;

// Reads the text of queued documents one at a time on the calling thread, with a database
// connection of its own: claims the next document, fetches its current content, reads its text and
// stores the text together with the done mark in one transaction, so a reader that dies half-way
// leaves the document to be taken again once its claim runs out.
class ContentReader {
public:
    enum class Outcome {
        Idle,    // nothing waits
        Read,    // the text is stored
        Failed,  // the document is marked failed with the reason
        Dropped, // the claim was lost meanwhile (deleted, queued again or taken over): nothing stored
        Stopped, // a stop was asked for between two pages: the document waits again
    };

    // `workDir` receives the fetched documents and the extractor's files; `worker` names this
    // workstation in the claims.
    ContentReader(DbEngine& db, const QString& workDir, const QString& worker);

    void setOcrLanguages(const QString& wanted) { m_extractor.setOcrLanguages(wanted); }
    // PDFs and office documents without a thumbnail get one of their first page, in a box of side
    // `box` like a picture's; 0 makes none.
    void setThumbnailBox(int box) { m_extractor.setThumbnailBox(box); }
    // Asked after every page read by OCR; true gives the document back unread.
    void setStopRequest(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }
    Outcome readNext(QString* error = nullptr);
    // The depot ID of the document the last readNext() took; 0 when it found none.
    int lastDocument() const { return m_lastDocument; }

private:
    Outcome fail(int docId, const QString& token, const QString& reason, QString* error);
    // Fails a picture whose marks cannot be read: what they black out is unknown, so none of its
    // text may stay in the index either.
    Outcome failWithoutText(const content_queue::Claim& claim, const QString& reason, QString* error);

    DbEngine& m_db;
    QString m_workDir;
    QString m_worker;
    AuditTrail m_audit; // never opened: reading documents writes no audit records
    LoggedOnUser m_user;
    Depot m_depot;
    AnnotationStore m_annotations; // a picture's redactions are not read
    TextExtractor m_extractor;
    std::function<bool()> m_stopRequested;
    int m_lastDocument = 0;
};

} // namespace orvo
