/*
 * Carries plug-in requests to the folders' and pages' rows. Text crosses the boundary through
 * copyOut and textIn. Column names a plug-in sends must pass isColumnName and then be found in the
 * real table by tableColumns before any of them is put into SQL text. readRowInfo and writeRowInfo
 * each resolve the columns first, then read or write the row by its key (ID for folders, PAGEID
 * for pages) in the table tableOf names.
 */
#include "plugin_host_records.h"

#include "db_engine.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace orvo {

void copyOut(char* buffer, qsizetype size, const QString& text) {
    if (!buffer || size < 1)
        return;
    const QByteArray bytes = text.toUtf8();
    // Keeps one byte for the terminator. Example: "né" is the bytes 6E C3 A9. With a size of 3, n
    // starts at 2 and lands on the continuation byte A9, so it steps back to 1 and the buffer gets
    // "n" and a zero.
    qsizetype n = qMin(bytes.size(), size - 1);
    // Never a part of a character: step back over continuation bytes of a cut sequence.
    if (n < bytes.size())
        while (n > 0 && (uchar(bytes[n]) & 0xC0) == 0x80)
            --n;
    memcpy(buffer, bytes.constData(), size_t(n));
    buffer[n] = '\0';
}

qsizetype bufferSize(intptr_t slot) {
    // A slot of zero or below falls back to the default size.
    return slot > 0 ? qsizetype(slot) : VTX_TEXT_BUFFER_SIZE;
}

QString textIn(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

bool isColumnName(const QString& name) {
    // Anchored at both ends, so a name has at most 63 characters: one leading character and up to
    // 62 more.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return pattern.match(name).hasMatch();
}

std::optional<QStringList> extraColumns(intptr_t count, const char* const* names) {
    // A count out of range gives an empty list, not nothing. A null name becomes empty text and so
    // fails the pattern.
    if (count < 1 || count > VTX_MAX_COLUMNS)
        return QStringList();
    QStringList out;
    for (intptr_t i = 0; i < count; ++i) {
        const QString name = textIn(names[i]);
        if (!isColumnName(name))
            return std::nullopt;
        out << name;
    }
    return out;
}

namespace {

QString tableOf(const DbEngine& db, PropsKind kind) {
    return db.table(kind == PropsKind::Folder ? "folders" : "pages");
}

QString keyOf(PropsKind kind) {
    return kind == PropsKind::Folder ? QStringLiteral("ID") : QStringLiteral("PAGEID");
}

// The table's own spelling of each column asked for; nothing when one is not a column of it.
std::optional<QStringList> tableColumns(const DbEngine& db, PropsKind kind, const QStringList& columns) {
    const auto names = tableColumnNames(db, kind);
    if (!names)
        return std::nullopt;
    QStringList out;
    for (const QString& c : columns) {
        const auto it = std::find_if(names->begin(), names->end(), [&c](const QString& name) {
            return name.compare(c, Qt::CaseInsensitive) == 0;
        });
        // Both checks must pass, and the name kept is the table's spelling, not the plug-in's.
        // Only such names are joined into the statements of readRowInfo and writeRowInfo.
        if (!isColumnName(c) || it == names->end())
            return std::nullopt;
        out << *it;
    }
    return out;
}

} // namespace

std::optional<QStringList> tableColumnNames(const DbEngine& db, PropsKind kind) {
    QSqlQuery probe = db.query();
    // WHERE 1 = 0 returns no row, yet the result's record still carries every column name.
    if (!execBound(probe, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(tableOf(db, kind))))
        return std::nullopt;
    const QSqlRecord record = probe.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

bool isGuardedColumn(PropsKind kind, const QString& column) {
    static const QStringList folder{"ID", "ParentID", "SECURITY", "Locked", "NPages", "TRASHID"};
    static const QStringList page{"PAGEID",       "FolderID", "LinkPageID", "Ext",      "SECURITY",
                                  "Locked",       "NLinks",   "Linked",     "Imported", "LinkPath",
                                  "LinkFolderID", "Deleted",  "FolderName", "TRASHID"};
    return (kind == PropsKind::Folder ? folder : page).contains(column, Qt::CaseInsensitive);
}

std::optional<RowInfo> readRowInfo(DbEngine& db, PropsKind kind, int id, const QStringList& columns) {
    const auto names = tableColumns(db, kind, columns);
    if (!names)
        return std::nullopt;
    const auto props = readProps(db, kind, id);
    if (!props)
        return std::nullopt;
    RowInfo row;
    row.props = *props;
    // The folder (pages) and the group list come first, then the columns asked for.
    QStringList select = *names;
    select.prepend(QStringLiteral("SECURITY"));
    // Prepending in this order gives [FolderID or 0, SECURITY, asked columns], so value 0 is the
    // folder, value 1 the group list, and extras start at 2. For a folder the literal 0 leaves
    // folderId at 0.
    select.prepend(kind == PropsKind::Page ? QStringLiteral("FolderID") : QStringLiteral("0"));
    // A row with TRASHID set reads as missing here, like a row that does not exist.
    QSqlQuery q = db.query();
    // The table with the live rows' rule, not their view: on PostgreSQL a view keeps the columns
    // it was made with, never those a site added since.
    if (!execBound(q,
                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND TRASHID IS NULL")
                       .arg(select.join(", "), tableOf(db, kind), keyOf(kind)),
                   {id}) ||
        !q.next())
        return std::nullopt;
    row.folderId = q.value(0).toInt();
    row.security = q.value(1).toString().trimmed();
    int field = 2;
    for (; field < select.size(); ++field) {
        // A date-time loses its time, since toDate keeps only the day that userDateText formats.
        const QVariant v = q.value(field);
        // Dates read as the user reads them elsewhere.
        row.extras << (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate
                           ? userDateText(v.toDate())
                           : v.toString().trimmed());
    }
    return row;
}

bool writeRowInfo(DbEngine& db, PropsKind kind, int id, const ObjectProps& props, const QStringList& columns,
                  const QStringList& values) {
    // A single guarded column fails the whole write before the transaction starts. A request
    // naming SECURITY beside ordinary columns therefore writes nothing.
    const auto names = tableColumns(db, kind, columns);
    if (!names || std::any_of(names->begin(), names->end(),
                              [kind](const QString& c) { return isGuardedColumn(kind, c); }))
        return false;
    // Nothing is written when the transaction cannot begin: the row and its columns go together.
    DbTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    // The UPDATE of extra columns runs only after writeProps succeeds. With no extra column,
    // writeProps alone runs.
    bool ok = writeProps(db, kind, id, props);
    if (ok && !names->isEmpty()) {
        QStringList sets;
        QVariantList bound;
        for (int i = 0; i < names->size(); ++i) {
            sets << names->at(i) + QStringLiteral(" = ?");
            // A column with no matching entry in `values` gets a default-constructed QString.
            bound << values.value(i);
        }
        bound << id;
        QSqlQuery q = db.query();
        ok = execBound(q,
                       QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(tableOf(db, kind), sets.join(", "), keyOf(kind)),
                       bound);
    }
    // Commit is tried only when every step succeeded, and a failed commit also returns false.
    return ok && transaction.commit();
}

} // namespace orvo
