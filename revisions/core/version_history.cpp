#include "version_history.h"

#include "db_engine.h"
#include "depot.h"

#include <QSqlQuery>

namespace orvo {

QVector<HistoryRow> documentHistory(DbEngine& db, int depotId, bool* ok) {
    QSqlQuery q = db.query();
    const bool done =
        execBound(q,
                  QStringLiteral("SELECT Signature, DOCID, OrvDate, OrvUser, Subject FROM %1 WHERE DOCID = ? "
                                 "AND OrvDate IS NOT NULL ORDER BY OrvDate, Signature")
                      .arg(db.table("history")),
                  {depotId});
    if (ok)
        *ok = done;
    QVector<HistoryRow> rows;
    while (done && q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toInt(), q.value(2).toDateTime(),
                     q.value(3).toString().trimmed(), q.value(4).toString().trimmed()});
    return rows;
}

QString GetDocumentVersion(Depot& depot, const QString& signature, int depotId, const QString& directory,
                           QString* error) {
    // Below the document's own working directory, so an older version never takes the place of the
    // current content that the page list shows, and the clean-up of Temp takes it along.
    return depot.GetDocumentFromServer(depotId, Depot::workDir(directory, depotId), error, signature);
}

} // namespace orvo
