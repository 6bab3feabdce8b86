#pragma once

#include "annotation_mark.h"
#include "mark_properties.h"

#include <QList>
#include <QObject>
#include <QUndoStack>

namespace orvo {

// The marks of one image, as the viewer edits them. Every edit is an undo step; loading a stored
// set replaces the marks and starts a fresh history.
class AnnotationSet : public QObject {
    Q_OBJECT
public:
    explicit AnnotationSet(QObject* parent = nullptr);

    const QList<AnnotationMark>& marks() const { return m_marks; }
    int count() const { return int(m_marks.size()); }
    QUndoStack* undoStack() { return &m_undo; }

    // Replaces the marks by a stored set (or none); not an edit.
    void load(const QList<AnnotationMark>& marks);
    // Whether there are edits since the set was loaded or last saved.
    bool modified() const { return !m_undo.isClean(); }
    void markSaved() { m_undo.setClean(); }

    void add(const AnnotationMark& mark);
    // Adds several marks as one step (a paste); returns the index of the first.
    int addAll(const QList<AnnotationMark>& marks);
    // Removes the marks at these indices as one step.
    void remove(QList<int> indices);
    // Gives the mark at `index` a new shape, place or style.
    void replace(int index, const AnnotationMark& mark);
    // Makes the change to the marks at these indices, as one step; a mark whose kind lacks a
    // property keeps it. Returns whether any mark changed.
    bool change(QList<int> indices, const MarkChange& change);

Q_SIGNALS:
    void changed();

private:
    friend class AnnotationEdit;
    QList<AnnotationMark> m_marks;
    QUndoStack m_undo;
};

} // namespace orvo
