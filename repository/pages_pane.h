#pragma once

#include <QListView>

class QStandardItem;
class QStandardItemModel;

namespace orvo {

// The page list of the Database page: entries with check boxes, either one column of names
// (report style) or thumbnail tiles (icon style). Tiles are painted when they come into view,
// from the thumbnail bitmaps cached in Temp, so that a folder of thousands of pages stays fluid.
class PagesPane : public QListView {
    Q_OBJECT
public:
    enum class Style { Report, Icons };
    // Data an entry carries besides its caption.
    enum Role {
        EntryDataRole = Qt::UserRole + 1, // "00000011.TIF:00000012"
        SortRole,                         // the page name, whatever the caption shows
        ThumbnailRole,                    // path of the thumbnail bitmap, or empty
        TypeIconRole,                     // icon name of the document type, or empty for a bare tile
    };

    explicit PagesPane(QWidget* parent = nullptr);

    QStandardItemModel* entries() const { return m_model; }
    Style listStyle() const { return m_style; }
    void setListStyle(Style style);
    void setTileSize(int side);
    int tileSize() const { return m_tileSize; }
    void setTileBackground(const QColor& colour) { m_tileBackground = colour; }
    QColor tileBackground() const { return m_tileBackground; }

    // Replaces every entry in one step and sorts them by page name.
    void setEntries(const QList<QStandardItem*>& items);
    void clearEntries();
    // The entry text of the first selected entry, or empty.
    QString selectedEntryData() const;
    QString selectedCaption() const;
    int checkedCount() const;
    void setOpenOnSingleClick(bool single) { m_singleClick = single; }

Q_SIGNALS:
    void pageActivated();
    // Every mouse button release: the checked count may have changed.
    void mouseReleased();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QStandardItemModel* m_model;
    Style m_style = Style::Report;
    int m_tileSize = 96;
    QColor m_tileBackground = Qt::white;
    bool m_singleClick = true;
};

} // namespace orvo
