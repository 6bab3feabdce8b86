/*
 * List model of a folder's pages. Each Entry holds a page with its thumbnail and type icon, and
 * m_checked runs alongside the entries, one flag per row. setEntries sorts and resets the list;
 * setTiles fills in images later, in batches. setData turns check clicks into state and name edits
 * into renameRequested. setPageName and removePage apply changes once they are written. Rows are
 * found by a linear search over page IDs.
 */
#include "page_list_model.h"

#include "folder_tree.h"

#include <QHash>
#include <algorithm>

namespace orvo {

bool pageNameLess(const PageRef& a, const PageRef& b) {
    return folderNameLess(a.name, b.name);
}

void PageListModel::setEntries(QVector<Entry> entries) {
    // A stable sort keeps the incoming order for names that folderNameLess does not separate, that
    // is, identical names.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return pageNameLess(a.page, b.page); });
    beginResetModel();
    m_entries = std::move(entries);
    // Every new list starts with nothing checked.
    m_checked = QVector<bool>(m_entries.size(), false);
    endResetModel();
}

void PageListModel::clear() {
    setEntries({});
}

void PageListModel::setTiles(const QVector<Entry>& tiles) {
    // The pointers refer into `tiles` and are used only during this call; a repeated page ID keeps
    // its last tile.
    QHash<int, const Entry*> byPage;
    for (const Entry& t : tiles)
        byPage.insert(t.page.pageId, &t);
    // Tiles come in batches: only the rows given are reported changed.
    int first = int(m_entries.size()), last = -1;
    // One span covers every updated row: with rows 2 and 7 updated, rows 2 to 7 are reported,
    // including those in between.
    for (int row = 0; row < m_entries.size(); ++row)
        if (const Entry* t = byPage.value(m_entries[row].page.pageId)) {
            m_entries[row].thumbnail = t->thumbnail;
            m_entries[row].typeIcon = t->typeIcon;
            first = qMin(first, row);
            last = row;
        }
    // When no tile matched a row, last stays -1 and no signal is sent.
    if (last >= 0)
        Q_EMIT dataChanged(index(first), index(last), {ThumbnailRole, TypeIconRole});
}

void PageListModel::setCaptionsShown(bool shown) {
    if (shown == m_captions)
        return;
    m_captions = shown;
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1), {Qt::DisplayRole});
}

int PageListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& e = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // With captions hidden the display text is empty, but EditRole still gives the name, so an
        // edit starts from the real name.
        return m_captions ? e.page.name : QString();
    case Qt::CheckStateRole:
        return m_checked[index.row()] ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole:
    case NameRole:
        return e.page.name;
    case ThumbnailRole:
        return e.thumbnail;
    case TypeIconRole:
        return e.typeIcon;
    default:
        return {};
    }
}

bool PageListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_entries.size())
        return false;
    if (role == Qt::EditRole) {
        // Not taken here: the name changes when the explorer has written it (setPageName).
        const PageRef& p = m_entries[index.row()].page;
        if (value.toString() != p.name)
            Q_EMIT renameRequested(p.pageId, p.name, value.toString());
        return false;
    }
    if (role != Qt::CheckStateRole)
        return false;
    // Any value other than Qt::Checked, PartiallyChecked included, unchecks the row.
    const bool checked = value.toInt() == Qt::Checked;
    if (m_checked[index.row()] != checked) {
        m_checked[index.row()] = checked;
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    }
    // Returns true even when the state did not change, but signals only a real change.
    return true;
}

Qt::ItemFlags PageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Editable so that a view can start an edit, which ends in setData as a rename request.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren |
           Qt::ItemIsDragEnabled | Qt::ItemIsEditable;
}

void PageListModel::setPageName(int pageId, const QString& name) {
    // A page that is not listed is ignored.
    const int r = rowOf(pageId);
    if (r < 0)
        return;
    m_entries[r].page.name = name;
    Q_EMIT dataChanged(index(r), index(r), {Qt::DisplayRole, Qt::EditRole, NameRole});
}

int PageListModel::rowOf(int pageId) const {
    // The first row with the ID wins.
    for (int r = 0; r < m_entries.size(); ++r)
        if (m_entries[r].page.pageId == pageId)
            return r;
    return -1;
}

int PageListModel::checkedCount() const {
    return int(std::count(m_checked.begin(), m_checked.end(), true));
}

QVector<PageRef> PageListModel::checkedPages() const {
    QVector<PageRef> out;
    for (int r = 0; r < m_entries.size(); ++r)
        if (m_checked[r])
            out.append(m_entries[r].page);
    return out;
}

QVector<PageRef> PageListModel::pages() const {
    QVector<PageRef> out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.append(e.page);
    return out;
}

bool PageListModel::removePage(int pageId) {
    const int r = rowOf(pageId);
    if (r < 0)
        return false;
    // The entry and its check flag are removed together, so both vectors keep the same length.
    beginRemoveRows(QModelIndex(), r, r);
    m_entries.remove(r);
    m_checked.remove(r);
    endRemoveRows();
    return true;
}

} // namespace orvo
