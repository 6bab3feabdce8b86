/*
 * Supports the blob tests by opening a fresh database through a new alias, writing the [DBASE]
 * settings the transfer library reads, making seeded pseudo-random bytes and files, comparing
 * files, and reading stored content back. openBlobDatabase writes the settings only after the
 * schema is in place. storedDocument takes the content from the DOCUMENT column or joins it from
 * the ordered rows of the table's _pieces table. The alias counter in uniqueAliasName is the only
 * state kept between calls.
 */
#include "blob_fixture.h"

#include "orvo_config.h"
#include "test_db.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace orvo::test {

QString testDbUser() {
    return qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo");
}

// An empty user falls back to testDbUser(), and the password is the same one openBlobDatabase logs
// in with, so the library connects as the test did.
void writeBlobSettings(const QString& alias, const QString& owner, const QString& user) {
    IniFile ini = configIni();
    ini.writeString("DBASE", "ODBC", alias);
    ini.writeString("DBASE", "UserID", user.isEmpty() ? testDbUser() : user);
    ini.writeString("DBASE", "Password", "KQZT");
    ini.writeString("DBASE", "OWNER", owner);
}

QString uniqueAliasName() {
    // The counter lives for one process and starts at 0, so the first name ends in _1; names are
    // unique within a process only.
    static int counter = 0;
    return QStringLiteral("ORVO_BLOBS_%1").arg(++counter);
}

bool openBlobDatabase(TestEnv& env, DbEngine& db, const QString& dialect, const QString& owner) {
    const QString alias = env.createAlias(dialect, uniqueAliasName());
    QString error;
    if (alias.isEmpty() ||
        !db.open(alias, testDbUser(), "KQZT", owner.isEmpty() ? QString() : owner + '.', &error) ||
        !db.ensureSchema(&error)) {
        qWarning() << "cannot open a fresh" << dialect << "database:" << error;
        return false;
    }
    // The owner goes into the settings without its dot.
    writeBlobSettings(alias, owner);
    return true;
}

QByteArray patternBytes(qint64 size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    // Fills whole 32-bit words first, then the tail a byte at a time: for size 10 the generator
    // fills 2 words (8 bytes), and bytes 8 and 9 each take the low byte of a further generate().
    // The same size and seed always give the same bytes.
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    for (qint64 i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(gen.generate());
    return bytes;
}

bool writePatternFile(const QString& path, qint64 size, quint32 seed) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    constexpr qint64 kChunk = 4 << 20;
    for (qint64 done = 0; done < size; done += kChunk) {
        // Each 4 MB chunk is seeded with seed plus its chunk index, so a 10 MB file is made of
        // chunks of 4, 4 and 2 MB seeded seed, seed+1 and seed+2. A file matches
        // patternBytes(size, seed) only up to 4 MB.
        const QByteArray chunk = patternBytes(std::min(kChunk, size - done), seed + quint32(done / kChunk));
        if (f.write(chunk) != chunk.size())
            return false;
    }
    return f.flush();
}

bool sameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    // With sizes already equal, the end of the first file is also the end of the second, so the
    // loop needs to test only one of them.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

QByteArray storedDocument(const DbEngine& db, const QString& table, const QString& keyColumn,
                          const QVariant& key) {
    QSqlQuery q = db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT CONTENT_SIZE, DOCUMENT FROM %1 WHERE %2 = ?").arg(db.table(table), keyColumn),
                   {key}) ||
        !q.next())
        return {};
    // A non-empty QByteArray("") is not null, so isNull() still tells an empty row from a missing
    // one.
    QByteArray doc("");                        // a row without content is empty, not absent
    // A null CONTENT_SIZE marks content kept whole in DOCUMENT.
    if (q.value(0).isNull())                   // kept whole, as before pieces
        return q.value(1).isNull() ? doc : q.value(1).toByteArray();
    const qint64 size = q.value(0).toLongLong();
    if (!execBound(q,
                   QStringLiteral("SELECT DATA FROM %1 WHERE %2 = ? ORDER BY PIECE").arg(db.table(table + "_pieces"), keyColumn),
                   {key}))
        return {};
    while (q.next())
        doc += q.value(0).toByteArray();
    // Missing or extra pieces show as a length mismatch: a CONTENT_SIZE of 40000 with pieces
    // adding up to 39000 gives a null result.
    return doc.size() == size ? doc : QByteArray();
}

int rowCount(const DbEngine& db, const QString& table, const QString& where, const QVariantList& values) {
    return count(
        db, "SELECT COUNT(*) FROM " + db.table(table) + (where.isEmpty() ? QString() : " WHERE " + where),
        values);
}

} // namespace orvo::test
