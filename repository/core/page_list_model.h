#pragma once

#include "page_ref.h"

#include <QAbstractListModel>

namespace orvo {

// The order of the page list: by page name, as the folder tree orders names.
bool pageNameLess(const PageRef& a, const PageRef& b);

// The entries of a folder's page list: one page each, with its check box, and in the icon style
// its thumbnail bitmap or document-type icon. Entries are kept in page-name order, as the folder
// tree orders names. The check boxes are what the page commands work on.
class PageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1, // the page name, whatever the caption shows
        ThumbnailRole,               // path of the thumbnail bitmap, or empty
        TypeIconRole,                // icon name of the document type, or empty for a bare tile
    };
    struct Entry {
        PageRef page;
        QString thumbnail;
        QString typeIcon;
    };

    using QAbstractListModel::QAbstractListModel;

    // Replaces every entry in one step, unchecked, sorted by page name.
    void setEntries(QVector<Entry> entries);
    void clear();
    // Gives the listed pages among `tiles` their thumbnail and type icon, keeping the check boxes.
    void setTiles(const QVector<Entry>& tiles);
    // Whether captions show the page names; the icon style may show bare tiles.
    void setCaptionsShown(bool shown);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const PageRef& page(int row) const { return m_entries[row].page; }
    // The row of the page, or -1 when it is not listed.
    int rowOf(int pageId) const;
    bool isChecked(int row) const { return m_checked[row]; }
    int checkedCount() const;
    QVector<PageRef> checkedPages() const;
    QVector<PageRef> pages() const;
    // Takes the page's entry out of the list; false when it was not listed.
    bool removePage(int pageId);
    // The entry keeps its place until the list is filled again.
    void setPageName(int pageId, const QString& name);

Q_SIGNALS:
    // A caption edited in place; the entry keeps the old name until setPageName.
    void renameRequested(int pageId, const QString& oldName, const QString& newName);

private:
    QVector<Entry> m_entries;
    QVector<bool> m_checked;
    bool m_captions = true;
};

} // namespace orvo
