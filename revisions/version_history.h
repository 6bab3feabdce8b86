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
    QDateTime date; // invalid: the row is still being stored, or its completion failed
    QString user;
    QString note;
};

// The rows of a document oldest first, in a total order: by date, then by signature. Rows without a
// date come first, so the last row, the one a reader takes as the latest, always has one.
// *ok is false when the query failed.
QVector<HistoryRow> documentHistory(DbEngine& db, int depotId, bool* ok = nullptr);

// Fetches the version of the signature into a working directory below `directory` and returns
// the file's path; an image's own file is fetched whatever the signature, its rows being
// annotation sets. Empty with *error when it cannot be fetched.
QString GetDocumentVersion(Depot& depot, const QString& signature, int depotId, const QString& directory,
                           QString* error = nullptr);

} // namespace orvo
