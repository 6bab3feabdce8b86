#pragma once

#include "plugdock/vtx.h"
#include "properties.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace orvo {

class DbEngine;

// Reading and writing the records of plug-in requests, and the rows they name. No widgets.

// Copies `text` as UTF-8 into a plug-in's buffer of `size` bytes, cut at a character boundary and
// always terminated; nothing for a null buffer or a size below 1.
void copyOut(char* buffer, qsizetype size, const QString& text);
// The bytes each out buffer of a record holds: its buffer_size slot, or the documented default.
qsizetype bufferSize(intptr_t slot);
// A plug-in's text; empty for a null pointer.
QString textIn(const char* text);

// A column name a plug-in may name: a letter or underscore, then letters, digits or underscores.
bool isColumnName(const QString& name);
// The extra column names of a record: none unless 1 <= count <= VTX_MAX_COLUMNS; nothing at all
// when a name is missing or is no column name.
std::optional<QStringList> extraColumns(intptr_t count, const char* const* names);

// The descriptive texts and extra columns of a folder or page, as a record gives them back.
struct RowInfo {
    int folderId = 0; // pages only
    QString security; // the group list
    ObjectProps props;
    QStringList extras; // values of the columns asked for, in their order
};
// The columns of the folders' or the pages' table, in the table's own spelling; nothing when the
// table cannot be read.
std::optional<QStringList> tableColumnNames(const DbEngine& db, PropsKind kind);
// Whether a column places, links or guards the row (its key, its folder or parent, its document
// and the links to others, its group list, its lock, its trash mark): a plug-in may read such a
// column but never write it, or it could reach past the user's rights. The descriptive columns and
// those a site added for its own use are the plug-ins' to write.
bool isGuardedColumn(PropsKind kind, const QString& column);

// Reads the row; nothing when it does not exist or a column asked for is not one of its table.
std::optional<RowInfo> readRowInfo(DbEngine& db, PropsKind kind, int id, const QStringList& columns);
// Writes the row's name, description, keywords, user date and extra columns in one transaction;
// false (nothing written) when the row is gone, a column is not one of the table or is guarded.
bool writeRowInfo(DbEngine& db, PropsKind kind, int id, const ObjectProps& props, const QStringList& columns,
                  const QStringList& values);

// Fills the out texts of a VtxFolderInfo or VtxDocumentInfo from the row.
template <typename Info> void fillTexts(Info& info, const RowInfo& row) {
    const qsizetype size = bufferSize(info.buffer_size);
    copyOut(info.name, size, row.props.name);
    copyOut(info.description, size, row.props.description);
    copyOut(info.keywords, size, row.props.keywords);
    copyOut(info.date, size, userDateText(row.props.date));
    for (int i = 0; i < row.extras.size(); ++i)
        copyOut(info.column_values[i], size, row.extras[i]);
}

} // namespace orvo
