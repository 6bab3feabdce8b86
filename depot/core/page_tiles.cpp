/*
 * Keeps document thumbnails as bitmaps in Temp, unpacked from archives read from the database, and
 * builds page-list tiles from them. fill() writes the missing bitmaps; bitmapFor() and tiles()
 * only look at what is on disk. Pages with no bitmap fall back to an icon chosen by document type.
 */
#include "page_tiles.h"

#include "depot.h"
#include "document_type.h"
#include "page_listing.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace orvo {

// Unknown, and any value the switch does not list, falls through to the generic binary icon.
const char* typeIconName(DocumentType type) {
    switch (type) {
    case DocumentType::Graphics:
        return "image-x-generic"; // an image without a thumbnail
    case DocumentType::Ole:
        return "x-office-drawing";
    case DocumentType::Word:
        return "x-office-document";
    case DocumentType::Excel:
        return "x-office-spreadsheet";
    case DocumentType::Multimedia:
        return "video-x-generic";
    case DocumentType::Internet:
        return "text-html";
    case DocumentType::Text:
        return "text-x-generic";
    case DocumentType::CrystalReport:
        return "x-office-presentation";
    case DocumentType::Unknown:
        break;
    }
    return "application-octet-stream";
}

QString cachedThumbnailPath(const QString& tempDir, int depotId) {
    // The ID is zero-padded to twelve digits, so ID 42 gives I000000000042_t.BMP.
    return QDir(tempDir).filePath(QStringLiteral("I%1_t.BMP").arg(depotId, 12, 10, QChar('0')));
}

int ThumbnailCache::fill(const QVector<PageRef>& pages, const std::function<bool()>& keepGoing) {
    // Pages that share a document share its thumbnail.
    QSet<int> seen;
    QVector<int> missing;
    for (const PageRef& p : pages)
        if (!seen.contains(p.documentId) && !QFile::exists(cachedThumbnailPath(m_temp, p.documentId))) {
            seen.insert(p.documentId);
            missing.append(p.documentId);
        }
    const QHash<int, QByteArray> archives = readThumbnails(m_db, missing);
    int taken = 0, done = 0;
    for (auto it = archives.begin(); it != archives.end(); ++it) {
        // `done` counts from 1, so keepGoing is asked on the 32nd, 64th, ... archive. A break
        // leaves the remaining documents without bitmaps, and their tiles show type icons.
        if (keepGoing && ++done % 32 == 0 && !keepGoing())
            break;
        const QString dir = Depot::workDir(m_temp, it.key());
        QDir().mkpath(dir);
        QFile archive(dir + "/thumb.ZIP");
        // A failed or short write skips the document; it stays missing, and a later fill asks for
        // it again.
        if (!archive.open(QIODevice::WriteOnly) || archive.write(it.value()) != it.value().size())
            continue;
        archive.close();
        const QString bitmap = Depot::UnzipThumbnail(archive.fileName(), dir);
        // A bitmap is counted only once it is renamed to the cache path, which is the only name
        // bitmapFor() looks at.
        if (!bitmap.isEmpty() && QFile::rename(bitmap, cachedThumbnailPath(m_temp, it.key())))
            ++taken;
    }
    return taken;
}

QString ThumbnailCache::bitmapFor(int documentId) const {
    const QString path = cachedThumbnailPath(m_temp, documentId);
    return QFile::exists(path) ? path : QString();
}

QVector<PageListModel::Entry> ThumbnailCache::tiles(const QVector<PageRef>& pages,
                                                    const DocumentTypeLists* types) const {
    QVector<PageListModel::Entry> out;
    out.reserve(pages.size());
    for (const PageRef& p : pages) {
        // Without type lists, every page lacking a bitmap gets the generic icon.
        const DocumentType type = types ? GetDocumentType("__." + p.ext, *types) : DocumentType::Unknown;
        out.append({p, bitmapFor(p.documentId), QString::fromLatin1(typeIconName(type))});
    }
    return out;
}

} // namespace orvo
