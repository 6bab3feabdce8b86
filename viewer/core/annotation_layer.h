#pragma once

#include "annotation_set.h"

#include <QObject>
#include <optional>

class QPainter;

namespace orvo {

// The editing of an image's marks, without widgets: the tool in hand, the marks selected, and the
// gestures that draw, select and move marks, all in image pixels. The image control feeds it the
// mouse and draws what it paints over the picture.
class AnnotationLayer : public QObject {
    Q_OBJECT
public:
    enum class Tool {
        Select,
        Line,
        Freehand,
        Arrow,
        Rectangle,
        Ellipse,
        Highlighter,
        Text,
        Note,
        Picture,
        Redaction
    };

    explicit AnnotationLayer(QObject* parent = nullptr);

    AnnotationSet* set() { return &m_set; }
    const AnnotationSet* set() const { return &m_set; }

    // View mode shows the marks; edit mode also takes the mouse.
    void setEditing(bool on);
    bool editing() const { return m_editing; }
    void setTool(Tool tool);
    Tool tool() const { return m_tool; }
    const QList<int>& selection() const { return m_selection; }
    void select(QList<int> indices);

    // The mouse, in image pixels; `tolerance` is how near a click must come to a mark. Returns
    // whether the layer used the event (only in edit mode).
    bool press(const QPointF& point, double tolerance);
    bool move(const QPointF& point);
    bool release(const QPointF& point);

    // Draws the marks, the one being drawn, and frames round the selected ones; the painter maps
    // image pixels onto its device. `pixel` is the size of one device pixel in image pixels.
    void paint(QPainter& painter, double pixel) const;

    // The clipboard commands on the selection; the clipboard holds marks as an annotation file.
    QByteArray copy() const;
    QByteArray cut();
    void paste(const QByteArray& data);
    void deleteSelection();

    // Gives the mark its text or picture once the user chose it (after markWantsContent).
    void setContent(int index, const QString& text, const QByteArray& picture);

    // The mark whose properties a right click at the point opens, in edit mode only: it becomes
    // the selection. -1 in view mode and on empty space.
    int markForProperties(const QPointF& point, double tolerance);
    // Changes the selected marks as one step; false when none changed.
    bool changeSelection(const MarkChange& change);

    static constexpr const char* kMimeType = "application/x-orvo-annotations";

Q_SIGNALS:
    void repaintNeeded();
    void selectionChanged();
    // A text, note or picture mark was just drawn: the user is to give its text or picture.
    void markWantsContent(int index, AnnotationMark::Type type);

private:
    AnnotationMark newMark(const QPointF& start) const;

    AnnotationSet m_set;
    bool m_editing = false;
    Tool m_tool = Tool::Select;
    QList<int> m_selection;
    std::optional<AnnotationMark> m_drawing; // the mark the mouse is drawing
    std::optional<QPointF> m_dragFrom;       // where a move of the selection started
    QPointF m_start;
    QList<AnnotationMark> m_beforeMove;
};

} // namespace orvo
