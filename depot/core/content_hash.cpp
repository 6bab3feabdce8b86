/*
 * Computes SHA-256 digests of byte arrays and files through a small OpenSSL wrapper, and looks a
 * digest up among the depot's stored contents. findStoredContent asks twice. First it asks for any
 * depot row with that digest. Then it asks for the pages linked to such rows that pass the
 * page-visibility filter and lie in a shown folder. It reports the depot ID of the first visible
 * page when there is one, otherwise that of the first row. A failed query returns with ok still
 * false.
 */
#include "content_hash.h"

#include "db_engine.h"
#include "folder_tree.h"
#include "page_visibility.h"
#include "rights.h"

#include <QFile>
#include <QSqlQuery>
#include <memory>
#include <openssl/evp.h>

namespace orvo {

namespace {

// One MiB: a file is hashed through a buffer of this size, however large the file.
constexpr qint64 kBlock = 1 << 20;

// SHA-256 through OpenSSL, which uses the processor's SHA instructions where it has them: six
// times as fast as Qt's own here, which an import pays on every file and a check-in of a large
// document for seconds.
class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        // m_ok latches: once anything fails, the later steps make no OpenSSL call, and hex()
        // returns empty.
        m_ok = m_ctx && EVP_DigestInit_ex(m_ctx.get(), EVP_sha256(), nullptr) == 1;
    }
    void add(const char* data, qint64 size) {
        m_ok = m_ok && EVP_DigestUpdate(m_ctx.get(), data, size_t(size)) == 1;
    }
    // Lowercase hexadecimal digits; empty when the digest failed.
    QString hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        m_ok = m_ok && EVP_DigestFinal_ex(m_ctx.get(), digest, &length) == 1;
        // SHA-256 gives 32 bytes, so toHex yields 64 lowercase digits.
        return m_ok ? QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex())
                    : QString();
    }

private:
    // The deleter frees the OpenSSL context when the Sha256 object goes out of scope, on every
    // return path.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> m_ctx;
    bool m_ok = false;
};

} // namespace

QString contentSha256(const QByteArray& bytes) {
    Sha256 hash;
    hash.add(bytes.constData(), bytes.size());
    return hash.hex();
}

QString fileSha256(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + ": the file cannot be read: " + file.errorString();
        return {};
    }
    Sha256 hash;
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        // read returns -1 on an error, which abandons the digest, and 0 at the end of the file.
        const qint64 n = file.read(block.data(), kBlock);
        if (n < 0) {
            if (error)
                *error = path + ": the file cannot be read: " + file.errorString();
            return {};
        }
        if (n == 0)
            break;
        hash.add(block.constData(), n);
    }
    const QString hex = hash.hex();
    if (hex.isEmpty() && error)
        *error = path + ": the file's digest could not be computed";
    return hex;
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
    // ORDER BY makes this the lowest DD_PAGEID with the digest.
    if (q.next())
        found.depotId = q.value(0).toInt();
    q.finish();
    // No row holds the digest: the lookup succeeded and reports nothing stored.
    if (found.depotId == 0) {
        found.ok = true;
        return found;
    }
    // The digest's placeholder comes before the visibility filter's text in the query, so it is
    // the first bound value.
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
        // Rows come by PAGEID, so this keeps the document of the lowest visible page. With page 5
        // in a hidden folder and page 7 (depot 12) in a shown one, depotId becomes 12.
        if (shownDepotId == 0)
            shownDepotId = q.value(3).toInt();
    }
    // With no visible page, the first query's ID stays, so the content is reported as stored with
    // an empty page list.
    if (shownDepotId != 0)
        found.depotId = shownDepotId;
    found.ok = true;
    return found;
}

} // namespace orvo
