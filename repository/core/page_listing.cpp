/*
 * Reads a folder's pages, their group lists and their depot thumbnails for the page list, and
 * works out tile geometry. listViewablePages runs listFolderPages and keeps each row whose group
 * list grants ViewPage through the RightsMap. readPageSecurity and readThumbnails share one
 * batched IN-list reader. refreshSecurity re-reads the group lists of pages already listed and
 * takes out those whose live row has vanished.
 */
#include "page_listing.h"

#include "db_engine.h"
#include "rights.h"

#include <QSqlQuery>
#include <cmath>

namespace orvo {

// Appends to *rows without clearing it; the text columns are trimmed, and the five columns map in
// order onto pageId, documentId, name, ext and security.
bool listFolderPages(DbEngine& db, int folderId, QVector<PageRef>* rows) {
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!execBound(q,
                   QStringLiteral("SELECT pages.pageid, doc_depot.dd_pageid, pages.orvname, pages.ext, "
                                  "pages.security FROM %1 doc_depot, %2 pages "
                                  "WHERE doc_depot.dd_pageid = pages.linkpageid AND pages.folderid = ?")
                       .arg(db.table("doc_depot"), db.table("live_pages")),
                   {folderId}))
        return false;
    while (q.next())
        rows->append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(),
                      q.value(3).toString().trimmed(), q.value(4).toString().trimmed()});
    return true;
}

std::optional<FolderListing> listViewablePages(DbEngine& db, const RightsMap& rights, int folderId,
                                               const ListingProgress& progress) {
    QVector<PageRef> rows;
    if (!listFolderPages(db, folderId, &rows))
        return std::nullopt;
    FolderListing out;
    out.total = int(rows.size());
    // With 100 rows, progress is called before rows 0, 32, 64 and 96 are judged; a kept row is
    // moved out of rows, not copied.
    for (int i = 0; i < rows.size(); ++i) {
        // Every few rows is enough for the caller to repaint and to notice a stop.
        if (progress && i % 32 == 0 && !progress(int(out.pages.size()), out.total))
            break;
        if (IsBitOn(rights.objectRights(rows[i].security), right::ViewPage))
            out.pages.append(std::move(rows[i]));
    }
    return out;
}

namespace {
// Runs "SELECT key, value FROM table WHERE key IN (...)" in batches, so that a large folder needs
// few statements and no statement grows without bound. A failed batch leaves its rows out and
// clears *ok.
template <typename T>
QHash<int, T> readByIds(DbEngine& db, const QString& select, const QVariantList& ids, bool* ok = nullptr) {
    QHash<int, T> out;
    if (ok)
        *ok = true;
    // With 1200 IDs the batches are 500, 500 and 200, each with its own list of ? marks; a later
    // row with the same key replaces an earlier one.
    constexpr int kBatch = 500;
    for (int start = 0; start < ids.size(); start += kBatch) {
        const QVariantList part = ids.mid(start, kBatch);
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        if (!execBound(q, select.arg(QStringList(part.size(), QStringLiteral("?")).join(", ")), part)) {
            if (ok)
                *ok = false;
            continue;
        }
        while (q.next())
            out.insert(q.value(0).toInt(), q.value(1).value<T>());
    }
    return out;
}
} // namespace

QHash<int, QString> readPageSecurity(DbEngine& db, const QVariantList& pageIds, bool* ok) {
    // The table name is filled in now and %2 becomes %1 again, so that readByIds can put the
    // placeholders there.
    QHash<int, QString> out =
        readByIds<QString>(db,
                           QStringLiteral("SELECT PAGEID, SECURITY FROM %1 WHERE PAGEID IN (%2)")
                               .arg(db.table("live_pages"), "%1"),
                           pageIds, ok);
    for (QString& s : out)
        s = s.trimmed();
    return out;
}

std::optional<bool> pageExists(DbEngine& db, int pageId) {
    QSqlQuery q = db.query();
    if (!execBound(q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PAGEID = ?").arg(db.table("live_pages")),
                   {pageId}) ||
        !q.next())
        return std::nullopt;
    return q.value(0).toInt() > 0;
}

QVector<PageRef> refreshSecurity(DbEngine& db, QVector<PageRef>& pages) {
    QVariantList ids;
    for (const PageRef& p : pages)
        ids << p.pageId;
    // readByIds sets ok to true before any batch, so an empty list counts as a complete answer and
    // removes nothing.
    bool ok = false;
    const QHash<int, QString> security = readPageSecurity(db, ids, &ok);
    QVector<PageRef> gone;
    for (PageRef& p : pages) {
        const auto found = security.constFind(p.pageId);
        p.security = found == security.cend() ? QString() : *found;
        // Only a complete answer tells a deleted page from one whose row could not be read.
        if (ok && found == security.cend())
            gone.append(p);
    }
    // Removes exactly the pages that went into gone; the returned copies carry an empty security.
    pages.removeIf([&](const PageRef& p) { return ok && !security.contains(p.pageId); });
    return gone;
}

QHash<int, QByteArray> readThumbnails(DbEngine& db, const QVector<int>& depotIds) {
    QVariantList ids;
    for (int id : depotIds)
        ids << id;
    QHash<int, QByteArray> out =
        readByIds<QByteArray>(db,
                              QStringLiteral("SELECT DD_PAGEID, THUMB FROM %1 WHERE DD_PAGEID IN (%2)")
                                  .arg(db.table("doc_depot"), "%1"),
                              ids);
    out.removeIf([](const auto& it) { return it.value().isEmpty(); });
    return out;
}

// Any setting other than 2 or 3, including 1 and out-of-range values, gives 96.
int thumbnailSize(int setting) {
    switch (setting) {
    case 2:
        return 64;
    case 3:
        return 32;
    default:
        return 96;
    }
}

QRect ScaleIcon(int w, int h, int s) {
    // Rounding to nearest with halves to even, as the percentages have always been rounded.
    auto round = [](double v) { return int(std::nearbyint(v)); };
    int dw = w, dh = h;
    // A square or taller image counts as tall. Example: 200×100 on s = 96 is wide, so q = 48 and
    // it scales to 96×48; then top = 28, left = 4, and the rectangle is (4, 28, 96, 48).
    const bool tall = h > s && (w <= s || h >= w);
    const bool wide = w > s && !tall;
    if (tall) {
        // The scale is kept as a whole percentage, so the scaled side can differ slightly from the
        // exact ratio.
        const int p = round(s * 100.0 / h);
        dh = s;
        dw = round(w * p / 100.0);
    } else if (wide) {
        const int q = round(s * 100.0 / w);
        dw = s;
        dh = round(h * q / 100.0);
    }
    if (dw <= 2)
        dw = 4;
    if (dh <= 2)
        dh = 4;
    const int top = round((s + 8 - dh) / 2.0);
    const int left = round((s + 8 - dw) / 2.0);
    // Right = S + 8 - Left and Bottom = S + 8 - Top, exclusive, as the drawing takes them.
    return QRect(left, top, s + 8 - 2 * left, s + 8 - 2 * top);
}

} // namespace orvo
