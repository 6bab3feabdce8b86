#include "publication_selection.h"

#include "folder_tree.h"

#include <QSet>

namespace orvo {

namespace {

int indexAfterRemoval(qsizetype removed, qsizetype remaining) {
    if (remaining == 0)
        return -1;
    return int(qMin(removed, remaining - 1));
}

// Appends the folder at `rowIndex` and the folders below it, depth first in tree order.
void collectSubTree(const FolderTree& tree, int rowIndex, QList<int>* ids) {
    ids->append(tree.rows().at(rowIndex).id);
    for (int child : tree.children(rowIndex))
        collectSubTree(tree, child, ids);
}

} // namespace

bool PublicationSelection::addFolder(const FolderTree& tree, int folderId) {
    if (!tree.contains(folderId))
        return false;
    const SelectedFolder entry{folderId, tree.path(folderId)};
    if (m_folders.contains(entry))
        return false;
    m_folders.append(entry);
    return true;
}

int PublicationSelection::addSubTree(const FolderTree& tree, int folderId) {
    if (!tree.contains(folderId))
        return 0;
    // The tree's own links decide what lies below, so a sibling whose name merely begins alike
    // (Sales and Sales2) or repeats a name is never taken along.
    const QVector<FolderRow>& rows = tree.rows();
    int rowIndex = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).id == folderId) {
            rowIndex = i;
            break;
        }
    QList<int> ids;
    collectSubTree(tree, rowIndex, &ids);
    int added = 0;
    for (int id : ids)
        added += addFolder(tree, id) ? 1 : 0;
    return added;
}

int PublicationSelection::removeFolder(int index) {
    if (index < 0 || index >= m_folders.size())
        return -1;
    m_folders.removeAt(index);
    return indexAfterRemoval(index, m_folders.size());
}

int PublicationSelection::addConditions(const QString& keyword, const QString& description) {
    int added = 0;
    for (const QString& condition : {keyword.isEmpty() ? QString() : kKeywordPrefix + keyword,
                                     description.isEmpty() ? QString() : kDescriptionPrefix + description})
        if (!condition.isEmpty() && !m_conditions.contains(condition)) {
            m_conditions.append(condition);
            ++added;
        }
    return added;
}

int PublicationSelection::removeCondition(int index) {
    if (index < 0 || index >= m_conditions.size())
        return -1;
    m_conditions.removeAt(index);
    return indexAfterRemoval(index, m_conditions.size());
}

bool PublicationSelection::setConditions(const QStringList& conditions) {
    const qsizetype prefix = qstrlen(kKeywordPrefix);
    for (const QString& c : conditions)
        if (c.size() <= prefix || !(c.startsWith(kKeywordPrefix) || c.startsWith(kDescriptionPrefix)))
            return false;
    m_conditions = conditions;
    m_conditions.removeDuplicates();
    return true;
}

void PublicationSelection::setQuality(int percent) {
    const int stepped = (percent + kQualityStep / 2) / kQualityStep * kQualityStep;
    m_quality = qBound(kMinQuality, stepped, kMaxQuality);
}

bool PublicationSelection::isExcluded(const QString& keywords, const QString& description) const {
    const qsizetype prefix = qstrlen(kKeywordPrefix);
    for (const QString& condition : m_conditions) {
        const QString text = condition.mid(prefix);
        // An empty text would be found in every field: such a condition leaves nothing out.
        if (text.isEmpty())
            continue;
        const QString& field = condition.startsWith(kKeywordPrefix) ? keywords : description;
        if (field.contains(text, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QList<int> publicationFolderIds(const FolderTree& tree, const QList<SelectedFolder>& folders) {
    QList<int> ids;
    QSet<int> seen;
    for (const SelectedFolder& entry : folders) {
        // Each step goes one level up a tree without cycles, so the walk ends at a drawer.
        for (const FolderRow* f = tree.folder(entry.folderId); f;
             f = f->parentId ? tree.folder(f->parentId) : nullptr)
            if (!seen.contains(f->id)) {
                seen.insert(f->id);
                ids.append(f->id);
            }
    }
    return ids;
}

} // namespace orvo
