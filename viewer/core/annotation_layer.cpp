/*
 * Turns mouse gestures in image pixels into edits of an AnnotationSet. A press either starts a new
 * mark for the current tool or starts a drag of the selection. A move grows the mark being drawn,
 * and a release adds that mark or applies the drag as one undo macro. The selection is a list of
 * indices into the set, shared by painting, the clipboard commands and property changes; every
 * change to the set drops indices at or past its end. Text, note and picture marks ask for their
 * content once drawn, and setContent fills it in.
 */
#include "annotation_layer.h"

#include "annotation_format.h"
#include "annotation_painter.h"
#include "mark_picture.h"

#include <QPainter>

namespace orvo {

namespace {

// Lines, arrows and freehand strokes are kept as points; every other type, Picture included, is
// kept as a rectangle.
bool isBox(AnnotationMark::Type type) {
    switch (type) {
    case AnnotationMark::Type::Line:
    case AnnotationMark::Type::Arrow:
    case AnnotationMark::Type::Freehand:
        return false;
    default:
        return true;
    }
}

// Tool::Picture and Tool::Select both fall to the default, Picture; press never calls newMark with
// Select.
AnnotationMark::Type markType(AnnotationLayer::Tool tool) {
    switch (tool) {
    case AnnotationLayer::Tool::Line:
        return AnnotationMark::Type::Line;
    case AnnotationLayer::Tool::Freehand:
        return AnnotationMark::Type::Freehand;
    case AnnotationLayer::Tool::Arrow:
        return AnnotationMark::Type::Arrow;
    case AnnotationLayer::Tool::Rectangle:
        return AnnotationMark::Type::Rectangle;
    case AnnotationLayer::Tool::Ellipse:
        return AnnotationMark::Type::Ellipse;
    case AnnotationLayer::Tool::Highlighter:
        return AnnotationMark::Type::Highlighter;
    case AnnotationLayer::Tool::Text:
        return AnnotationMark::Type::Text;
    case AnnotationLayer::Tool::Note:
        return AnnotationMark::Type::Note;
    case AnnotationLayer::Tool::Redaction:
        return AnnotationMark::Type::Redaction;
    default:
        return AnnotationMark::Type::Picture;
    }
}

// Takes the mark by value and moves both its points and its rect, whichever one the type uses.
AnnotationMark moved(AnnotationMark m, const QPointF& by) {
    m.points.translate(by);
    m.rect.translate(by);
    return m;
}

} // namespace

AnnotationLayer::AnnotationLayer(QObject* parent) : QObject(parent) {
    // Runs on each change of the set, undo and redo included; selectionChanged is sent only when
    // some index was dropped.
    connect(&m_set, &AnnotationSet::changed, this, [this] {
        // Undo and redo may take marks away under the selection.
        const auto gone = std::remove_if(m_selection.begin(), m_selection.end(),
                                         [this](int i) { return i >= m_set.count(); });
        const bool shrunk = gone != m_selection.end();
        m_selection.erase(gone, m_selection.end());
        Q_EMIT repaintNeeded();
        if (shrunk)
            Q_EMIT selectionChanged();
    });
}

// Switching either way drops a half-drawn mark and a pending drag, so no gesture carries across
// the switch.
void AnnotationLayer::setEditing(bool on) {
    m_editing = on;
    m_drawing.reset();
    m_dragFrom.reset();
    if (!on && !m_selection.isEmpty()) {
        m_selection.clear();
        Q_EMIT selectionChanged();
    }
    Q_EMIT repaintNeeded();
}

void AnnotationLayer::setTool(Tool tool) {
    m_tool = tool;
    m_drawing.reset();
}

void AnnotationLayer::select(QList<int> indices) {
    m_selection = std::move(indices);
    Q_EMIT repaintNeeded();
    Q_EMIT selectionChanged();
}

// The mark starts with no size at the press point: a rect from start to start, or a two-point
// polygon whose second point move then updates.
AnnotationMark AnnotationLayer::newMark(const QPointF& start) const {
    AnnotationMark m;
    m.type = markType(m_tool);
    switch (m.type) {
    case AnnotationMark::Type::Highlighter:
        m.fill = QColor(255, 255, 0);
        m.penWidth = 0;
        break;
    case AnnotationMark::Type::Text:
        m.pen = Qt::black;
        m.penWidth = 0;
        break;
    case AnnotationMark::Type::Note:
        m.pen = Qt::black;
        m.penWidth = 1;
        m.fill = QColor(255, 255, 160);
        break;
    case AnnotationMark::Type::Picture:
        m.penWidth = 0;
        break;
    case AnnotationMark::Type::Redaction:
        m.fill = Qt::black;
        m.penWidth = 0;
        break;
    default:
        break;
    }
    if (isBox(m.type))
        m.rect = QRectF(start, start);
    else
        m.points = QPolygonF({start, start});
    return m;
}

bool AnnotationLayer::press(const QPointF& point, double tolerance) {
    if (!m_editing)
        return false;
    m_start = point;
    if (m_tool == Tool::Select) {
        // markAt gives -1 on empty space, and that click clears the selection.
        const int hit = annotations::markAt(m_set.marks(), point, tolerance);
        if (hit < 0) {
            select({});
            return true;
        }
        // A click on a mark already selected keeps the whole selection, so several marks can be
        // dragged together.
        if (!m_selection.contains(hit))
            select({hit});
        m_dragFrom = point;
        // The snapshot is in selection order; release pairs m_beforeMove[k] with m_selection[k].
        m_beforeMove.clear();
        for (int i : std::as_const(m_selection))
            m_beforeMove << m_set.marks()[i];
        return true;
    }
    m_drawing = newMark(point);
    Q_EMIT repaintNeeded();
    return true;
}

bool AnnotationLayer::move(const QPointF& point) {
    if (!m_editing)
        return false;
    if (m_drawing) {
        // Boxes span from the press point to the pointer, freehand strokes gain each point, and
        // lines and arrows move only their end point.
        if (isBox(m_drawing->type))
            m_drawing->rect = QRectF(m_start, point);
        else if (m_drawing->type == AnnotationMark::Type::Freehand)
            m_drawing->points.append(point);
        else
            m_drawing->points[1] = point;
        Q_EMIT repaintNeeded();
        return true;
    }
    // A drag changes nothing until release, but the event is still claimed.
    return m_dragFrom.has_value();
}

bool AnnotationLayer::release(const QPointF& point) {
    if (!m_editing)
        return false;
    if (m_dragFrom) {
        // The whole move is one edit, whatever the number of marks moved.
        const QPointF by = point - *m_dragFrom;
        m_dragFrom.reset();
        // A drag of no distance adds no undo step. From (10,10) to (30,5), by is (20,-5), and each
        // mark is rebuilt from its snapshot, not from its current place.
        if (by.manhattanLength() > 0 && !m_selection.isEmpty()) {
            QList<int> indices = m_selection;
            m_set.undoStack()->beginMacro(tr("Move"));
            for (int k = 0; k < indices.size(); ++k)
                m_set.replace(indices[k], moved(m_beforeMove[k], by));
            m_set.undoStack()->endMacro();
        }
        return true;
    }
    if (!m_drawing)
        return false;
    // Puts the release point into the mark before it is taken.
    move(point);
    AnnotationMark mark = *m_drawing;
    m_drawing.reset();
    // A text mark with fontSize 12 clicked without a drag becomes 120 by 36; other boxes become 40
    // by 40.
    if (isBox(mark.type)) {
        mark.rect = mark.rect.normalized();
        // A click without a drag still gives a box one can see and write into.
        if (mark.rect.width() < 4 || mark.rect.height() < 4)
            mark.rect.setSize(mark.type == AnnotationMark::Type::Text ||
                                      mark.type == AnnotationMark::Type::Note
                                  ? QSizeF(mark.fontSize * 10, mark.fontSize * 3)
                                  : QSizeF(40, 40));
    } else if (mark.points.size() < 2 || (mark.points.first() - mark.points.last()).manhattanLength() < 1) {
        Q_EMIT repaintNeeded();
        return true; // a click draws no line
    }
    m_set.add(mark);
    // The new mark is taken to be the last index of the set.
    const int index = m_set.count() - 1;
    select({index});
    if (mark.type == AnnotationMark::Type::Text || mark.type == AnnotationMark::Type::Note ||
        mark.type == AnnotationMark::Type::Picture)
        Q_EMIT markWantsContent(index, mark.type);
    return true;
}

void AnnotationLayer::setContent(int index, const QString& text, const QByteArray& picture) {
    if (index < 0 || index >= m_set.count())
        return;
    AnnotationMark m = m_set.marks()[index];
    m.text = text;
    m.picture = picture;
    // A 400 by 200 picture in a 100 by 100 box becomes 100 by 50; setSize keeps the top-left
    // corner.
    if (!picture.isEmpty()) {
        // The picture keeps its proportions within the box drawn for it.
        const QSize size = annotations::pictureSize(picture);
        if (size.isValid())
            m.rect.setSize(size.scaled(m.rect.size().toSize(), Qt::KeepAspectRatio));
    }
    m_set.replace(index, m);
}

int AnnotationLayer::markForProperties(const QPointF& point, double tolerance) {
    // Also -1 while a mark is being drawn or dragged.
    if (!m_editing || m_drawing || m_dragFrom)
        return -1;
    const int hit = annotations::markAt(m_set.marks(), point, tolerance);
    // A click on one of several marks selected keeps them all: the change goes to each.
    if (hit >= 0 && !m_selection.contains(hit))
        select({hit});
    return hit;
}

bool AnnotationLayer::changeSelection(const MarkChange& change) {
    return m_set.change(m_selection, change);
}

void AnnotationLayer::paint(QPainter& painter, double pixel) const {
    annotations::paint(painter, m_set.marks());
    if (m_drawing)
        annotations::paint(painter, {*m_drawing});
    if (m_selection.isEmpty())
        return;
    painter.save();
    // A pen one device pixel wide, given in image pixels, keeps the frame thin at any zoom.
    painter.setPen(QPen(QColor(0, 120, 215), pixel, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    for (int i : m_selection)
        if (i < m_set.count())
            painter.drawRect(m_set.marks()[i].bounds());
    painter.restore();
}

QByteArray AnnotationLayer::copy() const {
    QList<AnnotationMark> marks;
    QList<int> indices = m_selection;
    // Sorted so that the clipboard holds the marks in the set's order, not in the order they were
    // selected.
    std::sort(indices.begin(), indices.end());
    for (int i : indices)
        marks << m_set.marks()[i];
    return marks.isEmpty() ? QByteArray() : annotations::write(marks);
}

QByteArray AnnotationLayer::cut() {
    // Copies before deleting, because deleting empties the selection.
    const QByteArray data = copy();
    deleteSelection();
    return data;
}

void AnnotationLayer::paste(const QByteArray& data) {
    QList<AnnotationMark> marks;
    if (!annotations::read(data, &marks) || marks.isEmpty())
        return;
    // Pasted marks sit a little apart from the ones they were copied from.
    for (AnnotationMark& m : marks)
        m = moved(m, QPointF(20, 20));
    // The pasted marks take consecutive indices, starting at the one addAll returns.
    const int first = m_set.addAll(marks);
    QList<int> pasted;
    for (int i = 0; i < marks.size(); ++i)
        pasted << first + i;
    select(pasted);
}

void AnnotationLayer::deleteSelection() {
    // The indices are copied and the selection cleared before removal, so the change handler finds
    // nothing to trim and selectionChanged is sent once, here.
    const QList<int> indices = m_selection;
    m_selection.clear();
    Q_EMIT selectionChanged();
    m_set.remove(indices);
}

} // namespace orvo
