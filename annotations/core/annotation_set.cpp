/*
 * Keeps an image's marks and routes every edit through a QUndoStack. Each edit is an
 * AnnotationEdit holding the marks it removes and adds, with their indices. QUndoStack::push runs
 * redo at once, so pushing the command is what applies the edit. The command, as a friend, changes
 * m_marks directly and emits changed after each redo or undo.
 */
#include "annotation_set.h"

#include <algorithm>

namespace orvo {

// One undoable edit: the marks before and after, by index. Edits are small (a few marks), so they
// keep what they change rather than computing it again.
class AnnotationEdit : public QUndoCommand {
public:
    // `removed` are (index, mark) pairs in ascending index order; `added` likewise, for after.
    AnnotationEdit(AnnotationSet* set, const QString& text, QList<std::pair<int, AnnotationMark>> removed,
                   QList<std::pair<int, AnnotationMark>> added)
        : QUndoCommand(text), m_set(set), m_removed(std::move(removed)), m_added(std::move(added)) {}

    void redo() override { apply(m_removed, m_added); }
    void undo() override { apply(m_added, m_removed); }

private:
    // Removal runs from the highest index down so lower indices stay valid, then insertion runs
    // upward so each mark lands at its stored index. Removing 1 and 3 from [a,b,c,d] takes d and
    // then b, leaving [a,c]. Both lists must be sorted ascending for this to hold.
    void apply(const QList<std::pair<int, AnnotationMark>>& out,
               const QList<std::pair<int, AnnotationMark>>& in) {
        QList<AnnotationMark>& marks = m_set->m_marks;
        for (auto it = out.crbegin(); it != out.crend(); ++it)
            marks.removeAt(it->first);
        for (const auto& [index, mark] : in)
            marks.insert(index, mark);
        Q_EMIT m_set->changed();
    }

    // The stack that owns this command is a member of the set, so the command never outlives it.
    AnnotationSet* m_set;
    QList<std::pair<int, AnnotationMark>> m_removed, m_added;
};

AnnotationSet::AnnotationSet(QObject* parent) : QObject(parent) {}

void AnnotationSet::load(const QList<AnnotationMark>& marks) {
    // The old history is cleared first because its indices refer to the marks being replaced.
    m_undo.clear();
    m_marks = marks;
    Q_EMIT changed();
}

void AnnotationSet::add(const AnnotationMark& mark) {
    addAll({mark});
}

int AnnotationSet::addAll(const QList<AnnotationMark>& marks) {
    // New marks go at the end, from index count() onward.
    const int first = count();
    QList<std::pair<int, AnnotationMark>> added;
    for (int i = 0; i < marks.size(); ++i)
        added.append({first + i, marks[i]});
    // No step for an empty paste; `first` is still returned.
    if (!added.isEmpty())
        m_undo.push(new AnnotationEdit(this, tr("Add"), {}, added));
    return first;
}

void AnnotationSet::remove(QList<int> indices) {
    // Sorted and without duplicates, as AnnotationEdit::apply requires; indices out of range are
    // dropped below.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QList<std::pair<int, AnnotationMark>> removed;
    for (int index : indices)
        if (index >= 0 && index < count())
            removed.append({index, m_marks[index]});
    if (!removed.isEmpty())
        m_undo.push(new AnnotationEdit(this, tr("Delete"), removed, {}));
}

void AnnotationSet::replace(int index, const AnnotationMark& mark) {
    // An equal mark pushes no step, so unchanged edits do not mark the set modified.
    if (index < 0 || index >= count() || m_marks[index] == mark)
        return;
    m_undo.push(new AnnotationEdit(this, tr("Change"), {{index, m_marks[index]}}, {{index, mark}}));
}

bool AnnotationSet::change(QList<int> indices, const MarkChange& change) {
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QList<std::pair<int, AnnotationMark>> before, after;
    for (int index : indices) {
        if (index < 0 || index >= count())
            continue;
        // withChange leaves properties the mark's kind lacks as they are, so such marks often drop
        // out as unchanged here.
        const AnnotationMark changed = withChange(m_marks[index], change);
        if (changed == m_marks[index])
            continue;
        before.append({index, m_marks[index]});
        after.append({index, changed});
    }
    if (before.isEmpty())
        return false;
    m_undo.push(new AnnotationEdit(this, tr("Change"), before, after));
    return true;
}

} // namespace orvo
