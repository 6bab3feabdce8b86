/*
 * Keeps the workstation's settings in one row of a SQLite table named Config3. kIntFields is the
 * single map from column name to AppSettings member. In the same order, it drives the column list,
 * table creation, the values bound on a write and the positions read back, followed each time by
 * the two font names. Each public function opens its own LocalTable connection, which closes when
 * the function returns.
 */
#include "app_settings.h"

#include "workspace.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace orvo {

namespace {

// Pairs a column name with a pointer to its int member, so loops reach each member through
// s.*member.
struct IntField {
    const char* column;
    int AppSettings::*member;
};

// Column order of the table; the font names sit between them as noted in kFontAfter.
const IntField kIntFields[] = {
    {"Resolution", &AppSettings::Resolution},
    {"ScanColors", &AppSettings::ScanColors},
    {"ADFCapacit", &AppSettings::ADFCapacit},
    {"UseADf", &AppSettings::UseADf},
    {"ShowScanUI", &AppSettings::ShowScanUI},
    {"TBShow", &AppSettings::TBShow},
    {"TBTextOnly", &AppSettings::TBTextOnly},
    {"TBFloating", &AppSettings::TBFloating},
    {"ShowHints", &AppSettings::ShowHints},
    {"SBShow", &AppSettings::SBShow},
    {"SBLowcase", &AppSettings::SBLowcase},
    {"WindowSize", &AppSettings::WindowSize},
    {"ConfDelF", &AppSettings::ConfDelF},
    {"ConfDelD", &AppSettings::ConfDelD},
    {"DFontSize", &AppSettings::DFontSize},
    {"DFontColor", &AppSettings::DFontColor},
    {"DBGColor", &AppSettings::DBGColor},
    {"DOpen", &AppSettings::DOpen},
    {"DEdit", &AppSettings::DEdit},
    {"DExpand", &AppSettings::DExpand},
    {"DEmpty", &AppSettings::DEmpty},
    {"FFontSize", &AppSettings::FFontSize},
    {"FFontColor", &AppSettings::FFontColor},
    {"FOpen", &AppSettings::FOpen},
    {"FEdit", &AppSettings::FEdit},
    {"FShowText", &AppSettings::FShowText},
    {"FUseLarge", &AppSettings::FUseLarge},
    {"FBGColor", &AppSettings::FBGColor},
    {"VBGColor", &AppSettings::VBGColor},
    {"VMinZoom", &AppSettings::VMinZoom},
    {"VMaxZoom", &AppSettings::VMaxZoom},
    {"VDefZoom", &AppSettings::VDefZoom},
    {"IVS1", &AppSettings::IVS1},
    {"IHS1", &AppSettings::IHS1},
    {"IVS2", &AppSettings::IVS2},
    {"IHS2", &AppSettings::IHS2},
    {"ISize", &AppSettings::ISize},
    {"JQuality", &AppSettings::JQuality},
};

// A private connection to the local table file, closed when it goes out of scope.
class LocalTable {
public:
    // The UUID makes each connection name unique, so two LocalTables never share or replace a Qt
    // connection. The busy timeout waits up to 5000 ms for a locked file.
    explicit LocalTable(const QString& file)
        : m_name("config3-" + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", m_name);
        d.setDatabaseName(file);
        d.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        m_ok = d.open();
        if (!m_ok)
            m_error = d.lastError().text();
    }
    // The handle used for close must be gone before removeDatabase. So must every QSqlQuery from
    // query(), which is why callers declare their query after the LocalTable.
    ~LocalTable() {
        { QSqlDatabase::database(m_name, false).close(); }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    QSqlQuery query() const { return QSqlQuery(QSqlDatabase::database(m_name, false)); }
    bool fail(QSqlQuery& q, QString* error) {
        if (error)
            *error = q.lastError().text();
        return false;
    }

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
};

// GetSetupParameters reads values by position, which relies on this order: ints in array order,
// then DFontName, then FFontName.
QString columnList() {
    QStringList cols;
    for (const IntField& f : kIntFields)
        cols << f.column;
    cols << "DFontName"
         << "FFontName";
    return cols.join(", ");
}

bool writeRow(QSqlQuery& q, const AppSettings& s, bool insert) {
    QStringList cols = columnList().split(", ");
    // For columns A and B this gives "INSERT INTO Config3 (A, B) VALUES (?, ?)" or "UPDATE Config3
    // SET A = ?, B = ?". The update has no WHERE clause, so it sets every row.
    const QString sql = insert ? QStringLiteral("INSERT INTO Config3 (%1) VALUES (%2)")
                                     .arg(cols.join(", "), QStringList(cols.size(), "?").join(", "))
                               : QStringLiteral("UPDATE Config3 SET %1").arg(cols.join(" = ?, ") + " = ?");
    if (!q.prepare(sql))
        return false;
    // Values are bound in the same order as cols. The names are cut to 64 characters to fit
    // VARCHAR(64).
    for (const IntField& f : kIntFields)
        q.addBindValue(s.*(f.member));
    q.addBindValue(s.DFontName.left(64));
    q.addBindValue(s.FFontName.left(64));
    return q.exec();
}

} // namespace

// Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33, and the top byte is ignored.
QColor settingColor(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

AppSettings AppSettings::zeroed() {
    AppSettings s;
    for (const IntField& f : kIntFields)
        s.*(f.member) = 0;
    s.DFontName.clear();
    s.FFontName.clear();
    return s;
}

namespace {
// A file of no bytes holds nothing to lose (a crash before its first write, a full disk), unless a
// journal beside it still has the content to play back.
bool isEmptyFile(const QString& file) {
    const QFileInfo fi(file);
    // A zero-size file with a "-journal" or "-wal" file beside it counts as existing, so its
    // content is not replaced.
    return fi.isFile() && fi.size() == 0 && !QFileInfo::exists(file + "-journal") &&
           !QFileInfo::exists(file + "-wal");
}
} // namespace

bool createSettingsTable(const QString& file, const AppSettings& initial, QString* error) {
    // An existing file that is not empty is left as it is, whether or not it holds a Config3
    // table.
    if (QFileInfo::exists(file) && !isEmptyFile(file))
        return true;
    createPrivateFile(file);
    LocalTable t(file);
    if (!t.ok()) {
        if (error)
            *error = t.error();
        return false;
    }
    QStringList defs;
    for (const IntField& f : kIntFields)
        defs << QString::fromLatin1(f.column) + " INTEGER";
    defs << "DFontName VARCHAR(64)"
         << "FFontName VARCHAR(64)";
    QSqlQuery q = t.query();
    if (!q.exec("CREATE TABLE Config3 (" + defs.join(", ") + ")"))
        return t.fail(q, error);
    if (!writeRow(q, initial, true))
        return t.fail(q, error);
    return true;
}

std::optional<AppSettings> GetSetupParameters(const QString& file, QString* error) {
    // Checked first because SQLite would create a missing file on open.
    if (!QFileInfo::exists(file)) {
        if (error)
            *error = "missing settings table " + file;
        return std::nullopt;
    }
    LocalTable t(file);
    QSqlQuery q = t.query();
    if (!t.ok() || !q.exec("SELECT " + columnList() + " FROM Config3")) {
        if (error)
            *error = t.ok() ? q.lastError().text() : t.error();
        return std::nullopt;
    }
    AppSettings s = AppSettings::zeroed();
    // An empty table reads as zeros and empty names, not as the struct's defaults.
    if (!q.next())
        return s;
    int i = 0;
    // Only the first row is read, and a NULL column reads as 0 or an empty string.
    for (const IntField& f : kIntFields)
        s.*(f.member) = q.value(i++).toInt();
    s.DFontName = q.value(i++).toString().left(64);
    s.FFontName = q.value(i++).toString().left(64);
    return s;
}

bool SetSetupParameters(const QString& file, const AppSettings& settings, QString* error) {
    LocalTable t(file);
    if (!t.ok()) {
        if (error)
            *error = t.error();
        return false;
    }
    QSqlQuery q = t.query();
    // The row count decides between inserting the first row and updating the existing one.
    if (!q.exec("SELECT COUNT(*) FROM Config3") || !q.next())
        return t.fail(q, error);
    const bool empty = q.value(0).toInt() == 0;
    // Ends the counting statement before the same query is prepared for the write.
    q.finish();
    if (!writeRow(q, settings, empty))
        return t.fail(q, error);
    return true;
}

} // namespace orvo
