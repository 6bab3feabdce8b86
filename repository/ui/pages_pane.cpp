/*
 * A list view of pages that shows its entries either as one column of names or as thumbnail tiles,
 * the style being chosen by setListStyle. In report style the TileDelegate hands sizing, painting
 * and clicks to the stock delegate. In icon style it paints each tile from the pixmap cache and
 * toggles an entry's check state when its corner box is clicked. The pane turns clicks, double
 * clicks and keys into pageActivated according to the single-click setting, and it emits
 * mouseReleased after every button release.
 */
#include "pages_pane.h"

#include "page_listing.h"
#include "theme_icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyledItemDelegate>

namespace orvo {

namespace {

// Paints an icon-style entry: the tile, the picture placed by ScaleIcon, the check box in the
// tile's corner and the caption below.
class TileDelegate : public QStyledItemDelegate {
public:
    explicit TileDelegate(PagesPane* pane) : QStyledItemDelegate(pane), m_pane(pane) {}

    // The hint must fit inside the grid that setListStyle sets: with a tile size of 96 the hint is
    // 120 wide and 104 plus the font height plus 10 high, while the grid is 124 by 96 + 8 + font
    // height + 14.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (m_pane->listStyle() == PagesPane::Style::Report)
            return QStyledItemDelegate::sizeHint(option, index);
        const int side = m_pane->tileSize() + 8;
        return {side + 16, side + option.fontMetrics.height() + 10};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (m_pane->listStyle() == PagesPane::Style::Report) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const int s = m_pane->tileSize();
        // The tile is centred across the cell and sits 2 pixels below its top. For a 124 wide cell
        // and a tile size of 96 it starts 10 pixels in, since (124 - 104) / 2 = 10. editorEvent
        // computes the same rectangle, so the two must change together.
        const QRect tile(option.rect.x() + (option.rect.width() - s - 8) / 2, option.rect.y() + 2, s + 8,
                         s + 8);
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, option.palette.highlight());
        // The cached pixmap is already tile-sized (s + 8 square), so it is drawn unscaled at the
        // tile's corner.
        p->drawPixmap(tile.topLeft(), tilePixmap(index));
        QStyleOptionButton check;
        check.rect = checkRect(tile);
        check.state =
            QStyle::State_Enabled |
            (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, p);
        const QRect text(option.rect.x(), tile.bottom() + 4, option.rect.width(),
                         option.fontMetrics.height());
        p->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
        p->drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  text.width()));
    }

    // In icon style only a mouse release inside the check box toggles the check state. Every other
    // event returns false, so the view still handles selection and activation itself.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (m_pane->listStyle() == PagesPane::Style::Report)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const int s = m_pane->tileSize();
        const QRect tile(option.rect.x() + (option.rect.width() - s - 8) / 2, option.rect.y() + 2, s + 8,
                         s + 8);
        if (!checkRect(tile).contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    // A 16 by 16 box set 3 pixels in from the tile's top left corner; paint and editorEvent both
    // place the box through this, so the painted box and the clickable area are the same.
    static QRect checkRect(const QRect& tile) { return QRect(tile.x() + 3, tile.y() + 3, 16, 16); }

    // The tile of an entry, from the pixmap cache when it was painted before.
    QPixmap tilePixmap(const QModelIndex& index) const {
        const int s = m_pane->tileSize();
        const QString thumb = index.data(PageListModel::ThumbnailRole).toString();
        const QString type = index.data(PageListModel::TypeIconRole).toString();
        // The key holds everything the picture depends on: the size, the background and either the
        // thumbnail path with its modification time or the type icon name with 0. A changed size
        // or background, or a rewritten thumbnail file, therefore produces a new key and a fresh
        // tile rather than a stale one.
        const QString key =
            QStringLiteral("tile:%1:%2:%3:%4:%5")
                .arg(s)
                .arg(m_pane->tileBackground().rgb())
                .arg(thumb.isEmpty() ? type : thumb)
                .arg(thumb.isEmpty() ? 0 : QFileInfo(thumb).lastModified().toMSecsSinceEpoch());
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        pm = QPixmap(s + 8, s + 8);
        pm.fill(m_pane->tileBackground());
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 70, 70));
        // A dark rounded plate over the background fill; the fill shows only in the rounded-off
        // corners.
        p.drawRoundedRect(QRectF(pm.rect()), 7, 7);
        const QImage image = thumb.isEmpty() ? QImage() : QImage(thumb);
        if (!image.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(ScaleIcon(image.width(), image.height(), s), image);
        } else if (!type.isEmpty()) {
            // Without a readable thumbnail, the type icon is fetched at 32 by 32 and placed as a
            // 32 by 32 picture would be.
            p.drawPixmap(ScaleIcon(32, 32, s), themeIcon(type.toLatin1().constData(), type).pixmap(32, 32));
        }
        // The painter is ended before the pixmap is stored and returned, so the stored copy holds
        // the finished drawing.
        p.end();
        QPixmapCache::insert(key, pm);
        return pm;
    }

    PagesPane* m_pane;
};

} // namespace

PagesPane::PagesPane(QWidget* parent) : QListView(parent), m_model(new PageListModel(this)) {
    setObjectName("lvDatabase");
    setModel(m_model);
    setItemDelegate(new TileDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDefaultDropAction(Qt::CopyAction);
    setUniformItemSizes(true);
    // Laying items out in batches of 200 keeps a folder of thousands of entries from blocking the
    // view while it is laid out.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    // The cache limit is in kilobytes and applies to the whole application: 64 MB, roughly 1500
    // tiles of 104 by 104 pixels at 4 bytes a pixel.
    QPixmapCache::setCacheLimit(64 * 1024);
    // m_style already defaults to Report; the call is needed to apply that style's view settings.
    setListStyle(Style::Report);
}

void PagesPane::setListStyle(Style style) {
    m_style = style;
    if (style == Style::Report) {
        setViewMode(QListView::ListMode);
        // An empty grid size removes the icon-style grid, so report rows take the delegate's stock
        // height.
        setGridSize(QSize());
        setSpacing(0);
    } else {
        setViewMode(QListView::IconMode);
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        // With a tile size of 96 and a font height of 16, the grid comes to 124 by 134.
        setGridSize(QSize(m_tileSize + 28, m_tileSize + 8 + fontMetrics().height() + 14));
    }
    // The delegate's size hint depends on the style, so the items are laid out again at once.
    doItemsLayout();
}

void PagesPane::setTileSize(int side) {
    m_tileSize = side;
    // In report style the size is only stored; it takes effect when icon style is next set.
    if (m_style == Style::Icons)
        setListStyle(Style::Icons);
}

// Example: a 500 by 300 viewport with a 124 by 134 grid gives 4 across and 3 down (300 / 134
// rounded up), so 12. The count is 0 in report style or when no grid is set, and a viewport
// narrower than one cell still counts one column.
int PagesPane::tilesInView() const {
    const QSize grid = gridSize();
    if (m_style != Style::Icons || grid.isEmpty())
        return 0;
    const QSize area = viewport()->size();
    const int across = qMax(1, area.width() / grid.width());
    const int down = qMax(1, (area.height() + grid.height() - 1) / grid.height());
    return across * down;
}

std::optional<PageRef> PagesPane::selectedPage() const {
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty())
        return std::nullopt;
    // The row of the first selected index is mapped to the model's page.
    return m_model->page(sel.first().row());
}

QVector<PageRef> PagesPane::selectedPages() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    // selectedRows comes back in the order the selection was built, so it is sorted by row to give
    // list order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QVector<PageRef> out;
    for (const QModelIndex& i : rows)
        out.append(m_model->page(i.row()));
    return out;
}

void PagesPane::setPagesDraggable(bool draggable) {
    setDragEnabled(draggable);
    // DragOnly: the pane can start drags but never takes drops.
    setDragDropMode(draggable ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

void PagesPane::keyPressEvent(QKeyEvent* event) {
    // The current index from before the key was handled shows whether the key moved the highlight.
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    // Moving the highlight with the keys shows the page as a click does; Enter opens it in either
    // setting, as a double click does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With single click on, an arrow key that moves the highlight activates the page. In either
    // mode Enter activates it even when the highlight stays put. A key that leaves no current
    // entry activates nothing.
    if (currentIndex().isValid() && (enter || (m_singleClick && currentIndex() != before)))
        Q_EMIT pageActivated();
}

void PagesPane::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // A release over empty space does not activate a page, but mouseReleased is still emitted.
    if (m_singleClick && event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        Q_EMIT pageActivated();
    Q_EMIT mouseReleased();
}

void PagesPane::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (!m_singleClick && event->button() == Qt::LeftButton)
        Q_EMIT pageActivated();
}

} // namespace orvo
