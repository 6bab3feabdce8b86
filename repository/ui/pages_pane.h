#pragma once

#include "page_list_model.h"

#include <QListView>
#include <optional>

namespace orvo {

// The page list of the Database page: entries with check boxes, either one column of names
// (report style) or thumbnail tiles (icon style). Tiles are painted when they come into view,
// from the thumbnail bitmaps cached in Temp, so that a folder of thousands of pages stays fluid.
class PagesPane : public QListView {
    Q_OBJECT
public:
    enum class Style { Report, Icons };

    explicit PagesPane(QWidget* parent = nullptr);

    PageListModel* entries() const { return m_model; }
    Style listStyle() const { return m_style; }
    void setListStyle(Style style);
    void setTileSize(int side);
    int tileSize() const { return m_tileSize; }
    // How many tiles of the icon style fill the view, counting a row cut at its foot.
    int tilesInView() const;
    void setTileBackground(const QColor& colour) { m_tileBackground = colour; }
    QColor tileBackground() const { return m_tileBackground; }

    // The page of the first highlighted entry.
    std::optional<PageRef> selectedPage() const;
    // Every highlighted entry's page, in list order.
    QVector<PageRef> selectedPages() const;
    // Whether highlighted entries can be dragged (onto folders, to copy them).
    void setPagesDraggable(bool draggable);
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
    PageListModel* m_model;
    Style m_style = Style::Report;
    int m_tileSize = 96;
    QColor m_tileBackground = Qt::white;
    bool m_singleClick = true;
};

} // namespace orvo
