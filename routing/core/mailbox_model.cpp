/*
 * Presents RoutingRow values as a flat Qt table whose columns are fixed at construction, each
 * pairing a field with a title. setRows replaces all rows at once through a model reset, and
 * data() answers only the display role. headerData() serves the titles and makes the sort column's
 * title bold; setSortColumn and setHeaderData signal header changes so views repaint.
 */
#include "mailbox_model.h"

#include <QFont>
#include <QLocale>

namespace orvo {

MailboxModel::MailboxModel(QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

// A reset makes views drop indexes and selections that point at the old rows.
void MailboxModel::setRows(QVector<RoutingRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Bounds-checked: -1 or size() gives null.
const RoutingRow* MailboxModel::rowAt(int row) const {
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

// Not validated: any value outside the columns, such as -1, makes no title bold. Every header is
// signalled because both the old and the new bold title change.
void MailboxModel::setSortColumn(int column) {
    m_sortColumn = column;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// A flat table: a valid parent has no children.
int MailboxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MailboxModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The date is shown in local time, in the current locale's short format. Other roles, bad rows and
// bad columns give a null variant.
QVariant MailboxModel::data(const QModelIndex& index, int role) const {
    const RoutingRow* r = rowAt(index.row());
    if (!r || role != Qt::DisplayRole || index.column() >= m_columns.size())
        return {};
    switch (m_columns[index.column()].field) {
    case Field::From:
        return r->from;
    case Field::To:
        return r->to;
    case Field::Date:
        return QLocale().toString(r->date.toLocalTime(), QLocale::ShortFormat);
    case Field::Subject:
        return r->subject;
    }
    return {};
}

// Vertical headers and unknown sections go to the base class. The font is a default font with bold
// set only on the sort column; every other role gives nothing.
QVariant MailboxModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(section == m_sortColumn);
        return font;
    }
    return {};
}

// Either role stores the title that headerData() returns for DisplayRole.
bool MailboxModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_columns[section].title = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

} // namespace orvo
