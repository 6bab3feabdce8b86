#include "content_hash.h"

#include "db_engine.h"
#include "folder_tree.h"
#include "page_visibility.h"
#include "rights.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>

namespace orvo {

namespace {
constexpr qint64 kBlock = 1 << 20;
} // namespace

QString contentSha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString fileSha256(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + ": the file cannot be read: " + file.errorString();
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), kBlock);
        if (n < 0) {
            if (error)
                *error = path + ": the file cannot be read: " + file.errorString();
            return {};
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

StoredContent findStoredContent(DbEngine& db, const RightsMap& rights, const FolderTree& shownFolders,
                                const QString& sha256) {
    StoredContent found;
    QSqlQuery q = db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT DD_PAGEID FROM %1 WHERE CONTENT_SHA256 = ? ORDER BY DD_PAGEID")
                       .arg(db.table("doc_depot")),
                   {sha256}))
        return found;
    if (q.next())
        found.depotId = q.value(0).toInt();
    q.finish();
    if (found.depotId == 0) {
        found.ok = true;
        return found;
    }
    QVariantList values{sha256};
    const QString visible = pageVisibilityFilter(db, rights, &values);
    if (!execBound(
            q,
            QStringLiteral("SELECT PAGEID, FolderID, OrvName, LinkPageID FROM %1 WHERE LinkPageID IN "
                           "(SELECT DD_PAGEID FROM %2 WHERE CONTENT_SHA256 = ?) AND %3 ORDER BY PAGEID")
                .arg(db.table("live_pages"), db.table("doc_depot"), visible),
            values))
        return found;
    int shownDepotId = 0;
    while (q.next()) {
        const int folderId = q.value(1).toInt();
        if (!shownFolders.contains(folderId))
            continue;
        found.visiblePages.append({q.value(0).toInt(), folderId, q.value(2).toString().trimmed()});
        if (shownDepotId == 0)
            shownDepotId = q.value(3).toInt();
    }
    if (shownDepotId != 0)
        found.depotId = shownDepotId;
    found.ok = true;
    return found;
}

} // namespace orvo
