#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

namespace orvo {

class DbEngine;
class Depot;

// One HISTORY row: a version of a document, or a saved annotation set of an image.
struct HistoryRow {
    QString signature;
    int depotId = 0;
    QDateTime date;
    QString user;
    QString note;
};

// The rows of a document oldest first, in a total order: by date, then by signature. A row without a
// date is no version yet (still being stored, or its store was killed) and is left out.
// *ok is false when the query failed.
QVector<HistoryRow> documentHistory(DbEngine& db, int depotId, bool* ok = nullptr);

// Fetches the version of the signature into a working directory below `directory` and returns
// the file's path; an image's own file is fetched whatever the signature, its rows being
// annotation sets. Empty with *error when it cannot be fetched.
QString GetDocumentVersion(Depot& depot, const QString& signature, int depotId, const QString& directory,
                           QString* error = nullptr);

} // namespace orvo
