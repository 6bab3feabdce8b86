/*
 * Stores each row by first updating the tag's row and, when no row was touched, inserting one.
 * Only the given language's columns are written, so the other language's columns in the same row
 * keep their values. That is how two dumps fill one row per tag.
 */
#include "gui_dump.h"

#include "db_engine.h"

#include <QSqlQuery>

namespace orvo {

namespace {

bool writeRow(DbEngine& db, const GuiRow& row, const LanguageSections& columns) {
    const QString table = db.table("gui");
    QSqlQuery q = db.query();
    QString sets = columns.caption + " = ?";
    QVariantList values{row.caption};
    // A row whose hint is nullopt, such as a window's, leaves the hint column as it is. An empty
    // QString hint writes an empty value.
    if (row.hint) {
        sets += ", " + columns.hint + " = ?";
        values << *row.hint;
    }
    if (!execBound(q, QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, sets),
                   values + QVariantList{row.tag}))
        return false;
    // No row was affected, so no row has this ID yet and it is inserted.
    if (q.numRowsAffected() > 0)
        return true;
    const QString insertColumns = "ID, " + columns.caption + (row.hint ? ", " + columns.hint : QString());
    const QString marks = row.hint ? "?, ?, ?" : "?, ?";
    // The tag goes first to match "ID" at the head of the column list.
    return execBound(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, insertColumns, marks),
                     QVariantList{row.tag} + values);
}

} // namespace

int DumpGUI(DbEngine& db, const QList<GuiRow>& rows, const LanguageSections& columns,
            const std::function<void(int tag)>& failed) {
    int written = 0;
    for (const GuiRow& row : rows) {
        if (writeRow(db, row, columns))
            ++written;
        else if (failed)
            failed(row.tag);
    }
    return written;
}

} // namespace orvo
