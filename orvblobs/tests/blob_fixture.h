#pragma once

#include "db_engine.h"
#include "test_env.h"
#include "test_files.h"

#include <QByteArray>
#include <QString>

namespace orvo::test {

// unixODBC keeps what it read about a data source for 20 seconds, whichever ODBCINI named it:
// every database of a test process gets an alias name of its own.
QString uniqueAliasName();
// Opens a fresh database of the dialect with the schema (the tables under `owner` when given) and
// points ORVO_ORA.INI at its alias with the test login, as the main program would leave it.
bool openBlobDatabase(TestEnv& env, DbEngine& db, const QString& dialect, const QString& owner = {});
// Writes the [DBASE] keys that the transfer library reads.
void writeBlobSettings(const QString& alias, const QString& owner, const QString& user = {});
QString testDbUser();

// Deterministic bytes of every value, different for every seed.
QByteArray patternBytes(qint64 size, quint32 seed);
// Writes such bytes to a file in pieces, so large files never sit whole in memory.
bool writePatternFile(const QString& path, qint64 size, quint32 seed);
// Compares two files in pieces.
bool sameContent(const QString& a, const QString& b);

// The stored content of the row whose key column holds the key, from its pieces or its DOCUMENT
// column, read through the main program's own connection; a null QByteArray when there is no such
// row or its pieces do not add up.
QByteArray storedDocument(const DbEngine& db, const QString& table, const QString& keyColumn,
                          const QVariant& key);
// The rows of a table named without its prefix (db.table()), with test::count.
int rowCount(const DbEngine& db, const QString& table, const QString& where = {},
             const QVariantList& values = {});

} // namespace orvo::test
