/*
 * Defines the publication's form on disk: a folder table and a page table, each in its own SQLite
 * file, plus the names of the per-folder directories and of the published files. The Column arrays
 * drive every statement (CREATE, INSERT, SELECT and the read-only column check), so a column added
 * there reaches all of them. A Publication holds two named Qt SQL connections. create() makes both
 * tables anew for appendFolder() and appendPage(); openReadOnly() opens and checks existing tables
 * for readFolders() and readPages(). close() drops both connections and is run by each of those
 * openers and by the destructor.
 */
#include "publication_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace orvo::publication {

namespace {

struct Column {
    const char* name;
    const char* type;
};

// The order here is the bind order of appendFolder and the value index order of readFolders, so
// those two must change along with it.
const Column kFolderColumns[] = {
    {folder_col::ID, "INTEGER"},          {folder_col::ParentID, "INTEGER"}, {folder_col::OrvName, "TEXT"},
    {folder_col::Keywords, "TEXT"},       {folder_col::Description, "TEXT"}, {folder_col::Date1, "TIMESTAMP"},
    {folder_col::UserDate1, "TIMESTAMP"},
};

// The order here likewise fixes the bind order of appendPage and the value indexes of readPages.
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

// Each column becomes "name type", so three columns give, for example, CREATE TABLE t (a INTEGER,
// b TEXT, c TIMESTAMP).
template <size_t N> QString createSql(const char* table, const Column (&cols)[N]) {
    QStringList defs;
    for (const Column& c : cols)
        defs << QString::fromLatin1(c.name) + ' ' + QString::fromLatin1(c.type);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(table), defs.join(", "));
}

// There is one placeholder per column: the seven folder columns give VALUES (?, ?, ?, ?, ?, ?, ?).
template <size_t N> QString insertSql(const char* table, const Column (&cols)[N]) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QString::fromLatin1(table), names(cols).join(", "), QStringList(int(N), "?").join(", "));
}

bool fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

// A date that was never set stays NULL rather than an empty text.
QVariant dateValue(const QDateTime& d) {
    // A null QVariant of type QDateTime binds as SQL NULL; readDate turns it back into an invalid
    // date.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime));
}

QDateTime readDate(const QVariant& v) {
    return v.isNull() ? QDateTime() : v.toDateTime();
}

// A fresh UUID on every call keeps the connections of one Publication apart from those of any
// other in the process.
QString newConnectionName(const char* what) {
    return QStringLiteral("publication-%1-%2")
        .arg(QString::fromLatin1(what), QUuid::createUuid().toString(QUuid::Id128));
}

// The handle exists only inside the braces, so no copy is held when removeDatabase runs, which Qt
// would otherwise warn about. Clearing the name makes a second call do nothing.
void removeConnection(QString& name) {
    if (name.isEmpty())
        return;
    { QSqlDatabase::database(name, false).close(); }
    QSqlDatabase::removeDatabase(name);
    name.clear();
}

// Removes a table file with the journal files SQLite may have left beside it.
bool removeTableFile(const QString& file) {
    // Leftover journal files are removed without checking the result; true means the table file
    // itself is gone.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    return !QFileInfo::exists(file) || QFile::remove(file);
}

bool createTable(const QString& connection, const QString& file, const QString& sql, QString* error) {
    if (!removeTableFile(file))
        return fail(error, QStringLiteral("Cannot replace %1.").arg(QDir::toNativeSeparators(file)));
    // The connection is registered before it opens, so after any failure it stays registered until
    // close(), which create() then calls.
    QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", connection);
    d.setDatabaseName(file);
    if (!d.open())
        return fail(
            error,
            QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(file), d.lastError().text()));
    QSqlQuery q(d);
    // The tables are written anew by every publication: a crash costs nothing a rerun does not
    // give back, so each record need not wait for the disk.
    if (!q.exec("PRAGMA synchronous = OFF") || !q.exec(sql))
        return fail(
            error,
            QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(file), q.lastError().text()));
    return true;
}

// Checks one table file opened read-only: undamaged, the table there with every column.
bool validate(const QSqlDatabase& d, const QString& file, const char* table, const QStringList& required,
              QString* error) {
    const QString shown = QDir::toNativeSeparators(file);
    QSqlQuery q(d);
    // quick_check returns a single row reading ok for a sound file, and otherwise rows that
    // describe the damage; the first of those is shown.
    if (!q.exec("PRAGMA quick_check") || !q.next())
        return fail(
            error,
            QStringLiteral("%1 is not a readable publication table (%2).").arg(shown, q.lastError().text()));
    if (q.value(0).toString() != QLatin1String("ok"))
        return fail(error, QStringLiteral("%1 is damaged (%2).").arg(shown, q.value(0).toString()));
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromLatin1(table))))
        return fail(error, QStringLiteral("%1 cannot be read (%2).").arg(shown, q.lastError().text()));
    // table_info yields one row per column, with the name at index 1, and no rows at all when the
    // table is absent. Names are compared in lower case because SQLite ignores case in column
    // names.
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(1).toString().toLower());
    if (present.isEmpty())
        return fail(error,
                    QStringLiteral("%1 holds no table \"%2\".").arg(shown, QString::fromLatin1(table)));
    QStringList missing;
    for (const QString& column : required)
        if (!present.contains(column.toLower()))
            missing << column;
    if (!missing.isEmpty())
        return fail(error, QStringLiteral("%1 lacks the column(s) %2.").arg(shown, missing.join(", ")));
    return true;
}

bool openReadOnlyFile(const QString& connection, const QString& file, QString* error) {
    // Checked first so that a missing file gets its own message rather than a driver error.
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("%1 is missing.").arg(QDir::toNativeSeparators(file)));
    QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", connection);
    // Immutable: SQLite then neither locks nor looks for journals, which read-only media need.
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    // The absolute path goes into a file: URI with mode=ro and immutable=1. SQLite honours that
    // query only because QSQLITE_OPEN_URI is set below.
    url.setQuery(QStringLiteral("mode=ro&immutable=1"));
    d.setDatabaseName(url.toString(QUrl::FullyEncoded));
    d.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
    if (!d.open())
        return fail(error, QStringLiteral("%1 cannot be opened: %2")
                               .arg(QDir::toNativeSeparators(file), d.lastError().text()));
    return true;
}

} // namespace

QString folderDirName(int folderId) {
    // Eight digits, zero-padded: folder 42 gives D00000042.
    return QStringLiteral("D%1").arg(folderId, 8, 10, QLatin1Char('0'));
}

QString publishedFileName(const QString& storedName, int pageId, bool image) {
    // Both separators count: names stored from other systems may carry either.
    QString base = storedName.mid(qMax(storedName.lastIndexOf('/'), storedName.lastIndexOf('\\')) + 1);
    static const QString kUnsafe = QStringLiteral(":*?\"<>|");
    QString clean;
    // Unprintable characters and those in kUnsafe are dropped rather than replaced; a name made
    // only of them leaves just the ~ and the page ID.
    for (QChar c : base)
        if (c.isPrint() && !kUnsafe.contains(c))
            clean += c;
    // Example: "scans\Plan:A.tif", page 17, as an image, gives base Plan:A.tif, cleaned PlanA.tif
    // and stem PlanA, hence PlanA~17.JPG. "report.pdf", page 5, as a document gives report~5.pdf.
    // A name without a dot gets no extension.
    const int dot = clean.lastIndexOf('.');
    const QString stem = dot < 0 ? clean : clean.left(dot);
    const QString ext = image ? QStringLiteral(".JPG") : (dot < 0 ? QString() : clean.mid(dot));
    // The "~" and the page ID make the name unique in its folder and never "." or "..".
    return stem + '~' + QString::number(pageId) + ext;
}

QString publishedFilePath(const QString& dir, int folderId, const QString& storedName, int pageId,
                          bool image) {
    // Uses the same directory name that publish() creates for the folder, so the file lands in its
    // folder's directory.
    return QDir(dir).filePath(folderDirName(folderId) + '/' + publishedFileName(storedName, pageId, image));
}

Publication::Publication() = default;

Publication::~Publication() {
    close();
}

bool Publication::create(const QString& dir, QString* error) {
    close();
    m_foldersConnection = newConnectionName("folders");
    m_pagesConnection = newConnectionName("pages");
    const QDir d(dir);
    // The page table is made only after the folder table succeeds. On either failure both
    // connections are dropped and the Publication stays closed, though a folder file already made
    // remains on disk.
    if (!createTable(m_foldersConnection, d.filePath(kFoldersFile), createSql(kFoldersTable, kFolderColumns),
                     error) ||
        !createTable(m_pagesConnection, d.filePath(kPagesFile), createSql(kPagesTable, kPageColumns),
                     error)) {
        close();
        return false;
    }
    m_dir = dir;
    m_open = true;
    return true;
}

bool Publication::openReadOnly(const QString& dir, QString* error) {
    close();
    m_foldersConnection = newConnectionName("folders");
    m_pagesConnection = newConnectionName("pages");
    const QDir d(dir);
    const QString foldersFile = d.filePath(kFoldersFile), pagesFile = d.filePath(kPagesFile);
    // Each file is validated right after it opens, through the connection just made. The first
    // failure closes everything and leaves its message in error.
    if (!openReadOnlyFile(m_foldersConnection, foldersFile, error) ||
        !validate(folders(), foldersFile, kFoldersTable, names(kFolderColumns), error) ||
        !openReadOnlyFile(m_pagesConnection, pagesFile, error) ||
        !validate(pages(), pagesFile, kPagesTable, names(kPageColumns), error)) {
        close();
        return false;
    }
    m_dir = dir;
    m_open = true;
    return true;
}

void Publication::close() {
    removeConnection(m_foldersConnection);
    removeConnection(m_pagesConnection);
    m_dir.clear();
    m_open = false;
}

bool Publication::isOpen() const {
    return m_open;
}

// With open set to false this never reopens anything; it hands out the connection that create() or
// openReadOnly() made.
QSqlDatabase Publication::folders() const {
    return QSqlDatabase::database(m_foldersConnection, false);
}

QSqlDatabase Publication::pages() const {
    return QSqlDatabase::database(m_pagesConnection, false);
}

bool Publication::appendFolder(const FolderRecord& f, QString* error) {
    QSqlQuery q(folders());
    if (!q.prepare(insertSql(kFoldersTable, kFolderColumns)))
        return fail(error, q.lastError().text());
    for (const QVariant& v : {QVariant(f.id), QVariant(f.parentId), QVariant(f.name), QVariant(f.keywords),
                              QVariant(f.description), dateValue(f.date1), dateValue(f.userDate1)})
        q.addBindValue(v);
    // fail() returns false, so this yields exec()'s success, or false with the driver's message.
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
    QSqlQuery q(folders());
    q.setForwardOnly(true);
    // ORDER BY rowid returns records in the order they were appended. For a run of publish() that
    // order comes from publicationFolderIds.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                    .arg(names(kFolderColumns).join(", "), QString::fromLatin1(kFoldersTable))))
        return fail(error, q.lastError().text());
    // The list is cleared only after the query has run, so a failed read leaves the caller's list
    // as it was.
    out->clear();
    while (q.next())
        out->append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), readDate(q.value(5)), readDate(q.value(6))});
    return true;
}

bool Publication::readPages(int folderId, QList<PageRecord>* out, QString* error) const {
    QSqlQuery q(pages());
    q.setForwardOnly(true);
    // The folder filter is bound as a value; only the constant column and table names go into the
    // statement text.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
                            .arg(names(kPageColumns).join(", "), QString::fromLatin1(kPagesTable),
                                 QString::fromLatin1(page_col::FolderID));
    if (!q.prepare(sql))
        return fail(error, q.lastError().text());
    q.addBindValue(folderId);
    if (!q.exec())
        return fail(error, q.lastError().text());
    out->clear();
    while (q.next())
        out->append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                     readDate(q.value(7)), readDate(q.value(8))});
    return true;
}

} // namespace orvo::publication
