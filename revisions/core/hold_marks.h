#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QVector>
#include <optional>

// Check-out, check-in and the histories log under this category.
Q_DECLARE_LOGGING_CATEGORY(lcRevisions)

namespace orvo {

class DbEngine;

// A document held by the user, as the list of held documents shows it: one row per distinct
// document and page name.
struct HeldDocument {
    int depotId = 0;
    QString fileName; // DOC_DEPOT.FILE_NAME
    QString location; // the folder of the working copy
    QString pageName;
    bool operator==(const HeldDocument&) const = default;
};

// The hold marks of a depot row (CHECK_BY, CHECK_PATH) as read.
struct DepotHold {
    QString fileName;
    QString holder;   // empty: free
    QString location; // folder of the working copy
};

// Who holds which document. Every change of a mark is one conditional statement, so that two
// workstations never both hold a document and nobody releases another user's hold.
class HoldMarks {
public:
    HoldMarks(DbEngine& db, QString user) : m_db(db), m_user(std::move(user)) {}

    // The longest folder path the hold can record.
    static constexpr int kLocationWidth = 255;

    // The marks of the depot row; nothing when the row does not exist. *ok is false when the
    // database could not be read.
    std::optional<DepotHold> read(int depotId, bool* ok = nullptr) const;

    // Marks the document held by the user with the working copy in `folder`, only when nobody
    // holds it. True when this call took the hold; a folder path longer than kLocationWidth is
    // never taken.
    bool take(int depotId, const QString& folder);

    // Clears the user's own hold and returns the working copy's path; empty when the user does
    // not hold the document (another user's hold is never touched) or the statement failed.
    QString release(int depotId);

    // The documents the user holds, by file name. *ok is false when the query failed.
    QVector<HeldDocument> heldDocuments(bool* ok = nullptr) const;

    // The working copy of a document the user holds; empty when he does not hold it.
    QString workingCopy(int depotId) const;

    const QString& user() const { return m_user; }

private:
    DbEngine& m_db;
    QString m_user;
};

} // namespace orvo
