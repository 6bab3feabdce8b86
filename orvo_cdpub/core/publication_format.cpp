/*
 * Reads and writes the on-disk form of a publication: one SQLite file per table, built from the
 * column lists below. Writing runs create(), then appendFolder() and appendPage() inside one open
 * transaction per table, then commit(), which commits, closes both connections and renames the
 * ".new" files over folders.db and pages.db; close() at any earlier point drops the transactions
 * and deletes the ".new" files. Reading runs openReadOnly(), which opens each file immutable and
 * read-only, caps value size, arms a deadline and checks integrity, schema and columns, then
 * readFolders() and readPages(). Each read resets the shared m_deadline that SQLite's progress
 * handler polls.
 */
#include "publication_format.h"

#include "db_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <sqlite3.h>

namespace orvo::publication {

namespace {

// One column of a table: its name and the SQL type written into CREATE TABLE.
struct Column {
    const char* name;
    const char* type;
};

// This order is the order of CREATE TABLE, of the values appendFolder binds and of the columns
// readFolders reads by position; the three must stay in step.
const Column kFolderColumns[] = {
    {folder_col::ID, "INTEGER"},          {folder_col::ParentID, "INTEGER"}, {folder_col::OrvName, "TEXT"},
    {folder_col::Keywords, "TEXT"},       {folder_col::Description, "TEXT"}, {folder_col::Date1, "TIMESTAMP"},
    {folder_col::UserDate1, "TIMESTAMP"},
};

// Same rule as the folder columns: appendPage binds and readPages reads by position in this order.
const Column kPageColumns[] = {
    {page_col::PageID, "INTEGER"},   {page_col::FolderID, "INTEGER"}, {page_col::LinkPageID, "INTEGER"},
    {page_col::OrvName, "TEXT"},     {page_col::FileName, "TEXT"},    {page_col::Keywords, "TEXT"},
    {page_col::Description, "TEXT"}, {page_col::Date1, "TIMESTAMP"},  {page_col::UserDate1, "TIMESTAMP"},
};

template <size_t N> QStringList names(const Column (&cols)[N]) {
    QStringList out;
    for (const Column& c : cols)
        out << QString::fromLatin1(c.name);
    return out;
}

// Example: the folders table gives "CREATE TABLE folders (ID INTEGER, ParentID INTEGER, OrvName
// TEXT, ...)".
template <size_t N> QString createSql(const char* table, const Column (&cols)[N]) {
    QStringList defs;
    for (const Column& c : cols)
        defs << QString::fromLatin1(c.name) + ' ' + QString::fromLatin1(c.type);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(table), defs.join(", "));
}

// One "?" per column, so a table of 7 columns gets VALUES (?, ?, ?, ?, ?, ?, ?) and values are
// bound by position.
template <size_t N> QString insertSql(const char* table, const Column (&cols)[N]) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QString::fromLatin1(table), names(cols).join(", "), QStringList(int(N), "?").join(", "));
}

// Stores the message only when the caller asked for one and always returns false, so callers can
// write return fail(...).
bool fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

// A date that was never set stays NULL rather than an empty text.
QVariant dateValue(const QDateTime& d) {
    // A null QVariant that still has type QDateTime, so the bound value is SQL NULL.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime));
}

// NULL reads back as an invalid QDateTime, the same value dateValue turns into NULL.
QDateTime readDate(const QVariant& v) {
    return v.isNull() ? QDateTime() : v.toDateTime();
}

// The UUID keeps names unique across Publication objects, which all share Qt's global list of
// connections.
QString newConnectionName(const char* what) {
    return QStringLiteral("publication-%1-%2")
        .arg(QString::fromLatin1(what), QUuid::createUuid().toString(QUuid::Id128));
}

void removeConnection(QString& name) {
    if (name.isEmpty())
        return;
    { QSqlDatabase::database(name, false).close(); }
    QSqlDatabase::removeDatabase(name);
    // Cleared so a second call, as when close() follows commit(), does nothing.
    name.clear();
}

// New tables are written under the final name with this suffix and renamed when complete.
constexpr char kNewSuffix[] = ".new";
// A value or row longer than this is no publication's: SQLite refuses it rather than reading it.
constexpr int kMaxValueBytes = 1 << 20;
// SQLite asks the progress handler after this many steps of its virtual machine.
constexpr int kProgressSteps = 1000;

// Removes the journal files SQLite may have left beside a table file.
void removeSideFiles(const QString& file) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// Removes a table file with the journal files SQLite may have left beside it.
bool removeTableFile(const QString& file) {
    removeSideFiles(file);
    // True when the file is gone either way; only a file that exists and cannot be deleted makes
    // it false.
    return !QFileInfo::exists(file) || QFile::remove(file);
}

bool createTable(const QString& connection, const QString& file, const QString& sql,
                 std::unique_ptr<DbTransaction>* writing, QString* error) {
    // Clears a ".new" file left from an earlier run, so the table is created in an empty file.
    if (!removeTableFile(file))
        return fail(error, QStringLiteral("Cannot replace %1.").arg(QDir::toNativeSeparators(file)));
    // Opening makes the file, since SQLite creates a database that does not yet exist when it is
    // opened for writing.
    QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", connection);
    d.setDatabaseName(file);
    if (!d.open())
        return fail(
            error,
            QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(file), d.lastError().text()));
    QSqlQuery q(d);
    if (!q.exec(sql))
        return fail(
            error,
            QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(file), q.lastError().text()));
    // One transaction for the whole table: its commit is the one wait for the disk.
    *writing = std::make_unique<DbTransaction>(d, Dialect::Sqlite);
    // On any failure here, the close() that create() calls removes the connection and the
    // half-made file.
    if (!(*writing)->isOpen())
        return fail(
            error,
            QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(file), (*writing)->error()));
    return true;
}

// Puts a completed table file in place of the one named `file`, in one step.
bool replaceTable(const QString& file, QString* error) {
    // Example: for .../folders.db the completed table is .../folders.db.new.
    const QString fresh = file + QLatin1String(kNewSuffix);
    // A journal left beside the old table would otherwise be taken for the new one's.
    removeSideFiles(file);
    // errno from std::rename gives the system's reason in the message.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) != 0)
        return fail(error, QStringLiteral("Cannot replace %1: %2")
                               .arg(QDir::toNativeSeparators(file), qt_error_string(errno)));
    return true;
}

sqlite3* sqliteHandle(const QSqlDatabase& d) {
    const QVariant v = d.driver()->handle();
    // Null unless the driver hands out an sqlite3*, as the QSQLITE driver does; any other handle
    // is refused rather than cast.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// A non-zero return interrupts the running statement, which then fails; readError tells that case
// apart by the expired deadline.
int stopWhenExpired(void* deadline) {
    return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

// What kind of schema object a row of sqlite_master defines, by the statement SQLite runs for it
// (the type column of a crafted file may say otherwise); empty for a plain table or an index.
QString foreignKind(const QString& sql) {
    if (sql.isEmpty()) // the indexes SQLite makes for keys have no statement
        return QString();
    // Matches the statement's first keywords after an optional TEMP or TEMPORARY. Examples:
    // "CREATE VIEW v AS ..." gives "view", "create virtual  table t ..." gives "virtual table"
    // after simplified(), and "CREATE UNIQUE INDEX i ..." gives "unique index", which ends in
    // "index" and so returns empty.
    static const QRegularExpression kCreate(
        QStringLiteral(R"(^\s*CREATE\s+(?:TEMP\s+|TEMPORARY\s+)?(UNIQUE\s+INDEX|INDEX|TABLE|VIEW|TRIGGER|)"
                       R"(VIRTUAL\s+TABLE)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kCreate.match(sql);
    // A statement that begins some other way is refused as a generic schema object.
    if (!m.hasMatch())
        return QStringLiteral("schema object");
    const QString kind = m.captured(1).simplified().toLower();
    return kind == QLatin1String("table") || kind.endsWith(QLatin1String("index")) ? QString() : kind;
}

// A publication holds plain tables only: a view, trigger, virtual table or computed column could
// make reading it run for ever or fill memory.
bool plainTables(const QSqlDatabase& d, const QString& shown, const char* table, QString* error) {
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master")))
        return fail(error, QStringLiteral("%1 cannot be read (%2).").arg(shown, q.lastError().text()));
    while (q.next()) {
        const QString type = q.value(0).toString();
        QString kind = foreignKind(q.value(2).toString());
        // A row with no statement still counts by its type column unless that says table or index.
        if (kind.isEmpty() && type != QLatin1String("table") && type != QLatin1String("index"))
            kind = type;
        if (!kind.isEmpty())
            return fail(error,
                        QStringLiteral("%1 holds the %2 \"%3\": a publication holds plain tables only.")
                            .arg(shown, kind, q.value(1).toString()));
    }
    // Column 6 of table_xinfo is the hidden flag: 0 for an ordinary column, non-zero for generated
    // columns and hidden columns of virtual tables.
    if (!q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(QString::fromLatin1(table))))
        return fail(error, QStringLiteral("%1 cannot be read (%2).").arg(shown, q.lastError().text()));
    while (q.next())
        if (q.value(6).toInt() != 0)
            return fail(error,
                        QStringLiteral("%1 holds the computed column \"%2\": a publication holds plain "
                                       "tables only.")
                            .arg(shown, q.value(1).toString()));
    return true;
}

// Checks one table file opened read-only: undamaged, the table there with every column.
bool validate(const QSqlDatabase& d, const QString& file, const char* table, const QStringList& required,
              QString* error) {
    const QString shown = QDir::toNativeSeparators(file);
    QSqlQuery q(d);
    // quick_check returns the single row "ok" for an undamaged file and otherwise rows describing
    // the damage; only the first row is shown.
    if (!q.exec("PRAGMA quick_check") || !q.next())
        return fail(
            error,
            QStringLiteral("%1 is not a readable publication table (%2).").arg(shown, q.lastError().text()));
    if (q.value(0).toString() != QLatin1String("ok"))
        return fail(error, QStringLiteral("%1 is damaged (%2).").arg(shown, q.value(0).toString()));
    // The schema is checked before the table's columns are listed.
    if (!plainTables(d, shown, table, error))
        return false;
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromLatin1(table))))
        return fail(error, QStringLiteral("%1 cannot be read (%2).").arg(shown, q.lastError().text()));
    QSet<QString> present;
    // Names are lowered on both sides, as SQLite matches column names without regard to case.
    while (q.next())
        present.insert(q.value(1).toString().toLower());
    // table_info gives no rows for a table that does not exist.
    if (present.isEmpty())
        return fail(error,
                    QStringLiteral("%1 holds no table \"%2\".").arg(shown, QString::fromLatin1(table)));
    QStringList missing;
    // Example: a folders table without Keywords and UserDate1 gives "... lacks the column(s)
    // Keywords, UserDate1.".
    for (const QString& column : required)
        if (!present.contains(column.toLower()))
            missing << column;
    if (!missing.isEmpty())
        return fail(error, QStringLiteral("%1 lacks the column(s) %2.").arg(shown, missing.join(", ")));
    return true;
}

bool openReadOnlyFile(const QString& connection, const QString& file, QDeadlineTimer* deadline,
                      QString* error) {
    // Checked first, so a missing file gets its own message instead of SQLite's open error.
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("%1 is missing.").arg(QDir::toNativeSeparators(file)));
    QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", connection);
    // Immutable: SQLite then neither locks nor looks for journals, which read-only media need.
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro&immutable=1"));
    d.setDatabaseName(url.toString(QUrl::FullyEncoded));
    d.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
    if (!d.open())
        return fail(error, QStringLiteral("%1 cannot be opened: %2")
                               .arg(QDir::toNativeSeparators(file), d.lastError().text()));
    // Bounded in time and memory whatever the file holds, and no function of its schema is trusted.
    sqlite3* handle = sqliteHandle(d);
    if (!handle)
        return fail(
            error,
            QStringLiteral("%1 cannot be opened: no SQLite connection.").arg(QDir::toNativeSeparators(file)));
    // Set on the open connection before any statement reads the file, so every later query in
    // validate, readFolders and readPages runs under these limits.
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // SQLite keeps only the pointer: it is the Publication's m_deadline, reset by startRead()
    // before each read, and it must outlive this connection, which close() removes.
    sqlite3_progress_handler(handle, kProgressSteps, stopWhenExpired, deadline);
    return true;
}

} // namespace

QString folderDirName(int folderId) {
    // Example: folder 42 gives "D00000042".
    return QStringLiteral("D%1").arg(folderId, 8, 10, QLatin1Char('0'));
}

QString publishedFileName(const QString& storedName, int pageId, bool image) {
    // Both separators count: names stored from other systems may carry either.
    QString base = storedName.mid(qMax(storedName.lastIndexOf('/'), storedName.lastIndexOf('\\')) + 1);
    static const QString kUnsafe = QStringLiteral(":*?\"<>|");
    QString clean;
    for (QChar c : base)
        if (c.isPrint() && !kUnsafe.contains(c))
            clean += c;
    // Only the last dot splits: "Report.v2.pdf" with page 17 gives "Report.v2~17.pdf", or
    // "Report.v2~17.JPG" for an image, and "README" gives "README~17".
    const int dot = clean.lastIndexOf('.');
    const QString stem = dot < 0 ? clean : clean.left(dot);
    const QString ext = image ? QStringLiteral(".JPG") : (dot < 0 ? QString() : clean.mid(dot));
    // The "~" and the page ID make the name unique in its folder and never "." or "..".
    return stem + '~' + QString::number(pageId) + ext;
}

QString publishedFilePath(const QString& dir, int folderId, const QString& storedName, int pageId,
                          bool image) {
    // Example: folder 42, stored name "a.txt" and page 7 give dir/D00000042/a~7.txt.
    return QDir(dir).filePath(folderDirName(folderId) + '/' + publishedFileName(storedName, pageId, image));
}

Publication::Publication(std::chrono::milliseconds readLimit) : m_readLimit(readLimit) {}

Publication::~Publication() {
    close();
}

bool Publication::create(const QString& dir, QString* error) {
    // Drops any earlier tables first, including the uncommitted ".new" files of an earlier
    // create().
    close();
    m_foldersConnection = newConnectionName("folders");
    m_pagesConnection = newConnectionName("pages");
    const QDir d(dir);
    // m_dir and m_writing are set before the files are made, so the close() on failure knows which
    // ".new" files to delete.
    m_dir = dir;
    m_writing = true;
    if (!createTable(m_foldersConnection, d.filePath(kFoldersFile) + kNewSuffix,
                     createSql(kFoldersTable, kFolderColumns), &m_foldersWrite, error) ||
        !createTable(m_pagesConnection, d.filePath(kPagesFile) + kNewSuffix,
                     createSql(kPagesTable, kPageColumns), &m_pagesWrite, error)) {
        close();
        return false;
    }
    // Open only once both tables and both transactions exist.
    m_open = true;
    return true;
}

bool Publication::commit(QString* error) {
    if (!m_open || !m_writing)
        return fail(error, QStringLiteral("No publication tables are being written."));
    // Both transactions must commit before anything is renamed; the first failure returns with the
    // tables still open and being written.
    for (const auto& [connection, writing] : {std::pair{m_foldersConnection, m_foldersWrite.get()},
                                              std::pair{m_pagesConnection, m_pagesWrite.get()}})
        if (!writing->commit())
            return fail(error, QStringLiteral("Cannot complete %1: %2")
                                   .arg(QDir::toNativeSeparators(
                                            QSqlDatabase::database(connection, false).databaseName()),
                                        writing->error()));
    const QDir d(m_dir);
    // Transactions and connections go before the renames, so neither file is open while it is put
    // in place.
    m_foldersWrite.reset();
    m_pagesWrite.reset();
    removeConnection(m_foldersConnection);
    removeConnection(m_pagesConnection);
    // Cleared before the renames, so the close() below does not delete files as abandoned writes.
    m_writing = false;
    const bool replaced =
        replaceTable(d.filePath(kFoldersFile), error) && replaceTable(d.filePath(kPagesFile), error);
    close();
    return replaced;
}

bool Publication::openReadOnly(const QString& dir, QString* error) {
    close();
    m_foldersConnection = newConnectionName("folders");
    m_pagesConnection = newConnectionName("pages");
    const QDir d(dir);
    const QString foldersFile = d.filePath(kFoldersFile), pagesFile = d.filePath(kPagesFile);
    // One deadline covers opening and checking both files.
    startRead();
    QString reason;
    if (!openReadOnlyFile(m_foldersConnection, foldersFile, &m_deadline, &reason) ||
        !validate(folders(), foldersFile, kFoldersTable, names(kFolderColumns), &reason) ||
        !openReadOnlyFile(m_pagesConnection, pagesFile, &m_deadline, &reason) ||
        !validate(pages(), pagesFile, kPagesTable, names(kPageColumns), &reason)) {
        // An open pages connection means the folders file passed its checks, so the failure lies
        // in pages.db; the name is used only for the time-limit message.
        const QString file =
            QSqlDatabase::database(m_pagesConnection, false).isOpen() ? pagesFile : foldersFile;
        // When time ran out, SQLite's interrupt message is replaced by one naming the limit.
        fail(error, m_deadline.hasExpired() ? readError(file, reason) : reason);
        close();
        return false;
    }
    // m_dir is set only on success; on failure close() leaves it empty.
    m_dir = dir;
    m_open = true;
    return true;
}

void Publication::close() {
    // Rolled back before their connections go.
    m_foldersWrite.reset();
    m_pagesWrite.reset();
    removeConnection(m_foldersConnection);
    removeConnection(m_pagesConnection);
    // Only tables begun by create() and not committed leave ".new" files to delete; a publication
    // opened read-only never deletes anything.
    if (m_writing) {
        const QDir d(m_dir);
        for (const char* file : {kFoldersFile, kPagesFile})
            removeTableFile(d.filePath(QLatin1String(file)) + kNewSuffix);
        m_writing = false;
    }
    m_dir.clear();
    m_open = false;
}

void Publication::startRead() const {
    // m_deadline is mutable, so the const reads can each start their own allowance.
    m_deadline.setRemainingTime(m_readLimit);
}

QString Publication::readError(const QString& file, const QString& sqlError) const {
    if (!m_deadline.hasExpired())
        return QStringLiteral("%1 cannot be read (%2).").arg(QDir::toNativeSeparators(file), sqlError);
    // Whole seconds, rounded down: a limit of 20000 ms reads 20 seconds, and 1500 ms reads 1.
    return QStringLiteral(
               "%1 takes longer than %2 seconds to read: it is not a publication that can be shown.")
        .arg(QDir::toNativeSeparators(file))
        .arg(std::chrono::duration_cast<std::chrono::seconds>(m_readLimit).count());
}

bool Publication::isOpen() const {
    return m_open;
}

QSqlDatabase Publication::folders() const {
    return QSqlDatabase::database(m_foldersConnection, false);
}

QSqlDatabase Publication::pages() const {
    return QSqlDatabase::database(m_pagesConnection, false);
}

bool Publication::appendFolder(const FolderRecord& f, QString* error) {
    // Runs on the connection opened by create(), inside its open transaction; nothing reaches
    // folders.db until commit().
    QSqlQuery q(folders());
    // The statement is built and prepared again for each row.
    if (!q.prepare(insertSql(kFoldersTable, kFolderColumns)))
        return fail(error, q.lastError().text());
    // Bound in kFolderColumns order, matching the placeholders of insertSql.
    for (const QVariant& v : {QVariant(f.id), QVariant(f.parentId), QVariant(f.name), QVariant(f.keywords),
                              QVariant(f.description), dateValue(f.date1), dateValue(f.userDate1)})
        q.addBindValue(v);
    // False with the database's message when the insert fails.
    return q.exec() || fail(error, q.lastError().text());
}

bool Publication::appendPage(const PageRecord& p, QString* error) {
    QSqlQuery q(pages());
    if (!q.prepare(insertSql(kPagesTable, kPageColumns)))
        return fail(error, q.lastError().text());
    for (const QVariant& v : {QVariant(p.pageId), QVariant(p.folderId), QVariant(p.linkPageId),
                              QVariant(p.name), QVariant(p.fileName), QVariant(p.keywords),
                              QVariant(p.description), dateValue(p.date1), dateValue(p.userDate1)})
        q.addBindValue(v);
    return q.exec() || fail(error, q.lastError().text());
}

bool Publication::readFolders(QList<FolderRecord>* out, QString* error) const {
    const QString file = QDir(m_dir).filePath(kFoldersFile);
    // Each read gets the whole time limit afresh.
    startRead();
    QSqlQuery q(folders());
    // Forward-only, so the query does not keep rows once they are read.
    q.setForwardOnly(true);
    // One row beyond kMaxFolders is asked for, so a table that is too big shows itself without
    // being read to its end; ORDER BY rowid is the order rows were appended.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT %3")
                    .arg(names(kFolderColumns).join(", "), QString::fromLatin1(kFoldersTable))
                    .arg(kMaxFolders + 1)))
        return fail(error, readError(file, q.lastError().text()));
    QList<FolderRecord> read;
    while (q.next()) {
        // Example: with kMaxFolders 100000, the 100001st row arrives while 100000 are held, and
        // the read is refused.
        if (read.size() == kMaxFolders)
            return fail(error, QStringLiteral("%1 holds more than %2 folders: too many to be shown.")
                                   .arg(QDir::toNativeSeparators(file))
                                   .arg(kMaxFolders));
        // By position in kFolderColumns; a value that does not convert to a number reads as 0.
        read.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), readDate(q.value(5)), readDate(q.value(6))});
    }
    // next() also stops on an error, such as the interrupt when the deadline expires; only a clean
    // end of rows counts as success.
    if (q.lastError().isValid())
        return fail(error, readError(file, q.lastError().text()));
    *out = std::move(read);
    return true;
}

bool Publication::readPages(int folderId, QList<PageRecord>* out, QString* error) const {
    const QString file = QDir(m_dir).filePath(kPagesFile);
    startRead();
    QSqlQuery q(pages());
    q.setForwardOnly(true);
    // Same bounds as readFolders, for the rows of one FolderID; the ID is bound as a value, not
    // written into the SQL.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid LIMIT %4")
                            .arg(names(kPageColumns).join(", "), QString::fromLatin1(kPagesTable),
                                 QString::fromLatin1(page_col::FolderID))
                            .arg(kMaxPagesPerFolder + 1);
    if (!q.prepare(sql))
        return fail(error, readError(file, q.lastError().text()));
    q.addBindValue(folderId);
    if (!q.exec())
        return fail(error, readError(file, q.lastError().text()));
    QList<PageRecord> read;
    while (q.next()) {
        // Counted per folder: each call may return up to kMaxPagesPerFolder pages.
        if (read.size() == kMaxPagesPerFolder)
            return fail(error,
                        QStringLiteral("%1 holds more than %2 pages in one folder: too many to be shown.")
                            .arg(QDir::toNativeSeparators(file))
                            .arg(kMaxPagesPerFolder));
        read.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                     readDate(q.value(7)), readDate(q.value(8))});
    }
    // An error after some rows, as when the deadline interrupts the read, discards the rows
    // already read.
    if (q.lastError().isValid())
        return fail(error, readError(file, q.lastError().text()));
    *out = std::move(read);
    return true;
}

} // namespace orvo::publication
