/*
 * Finds the folder a path label names. It splits the path into names, then walks the folder tree
 * level by level from the drawers. At each level it keeps every child whose name matches. Among
 * the folders left at the end, the first one the user may archive into is chosen. Otherwise
 * chosenFolder comes back with the reason.
 */
#include "label_folder.h"

#include <QRegularExpression>

namespace orvo {

QStringList folderPathNames(const QString& path) {
    // Matches either "/" or "\"; made static so the pattern is built once.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList names;
    for (const QString& part : path.split(separators)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

LabelFolders::LabelFolders(const QVector<SeenFolder>& folders) : m_folders(folders) {
    // Folders with an ID of 0 or less, or that name themselves as parent, are left out so the walk
    // cannot find them.
    for (int i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].id > 0 && m_folders[i].id != m_folders[i].parentId)
            m_children[m_folders[i].parentId].append(i);
}

FolderChoice LabelFolders::choose(const QString& path, int chosenFolder) const {
    const QStringList names = folderPathNames(path);
    if (names.isEmpty())
        return {chosenFolder, FolderChoice::Outcome::NoPath};
    // Every folder the path may name, level by level (siblings may share a name).
    QVector<int> level{0};
    for (const QString& name : names) {
        QVector<int> next;
        for (int parent : level)
            for (int index : m_children.value(parent))
                if (m_folders[index].name == name)
                    next.append(m_folders[index].id);
        if (next.isEmpty())
            return {chosenFolder, FolderChoice::Outcome::NotFound};
        level = next;
    }
    // Example: "A/B" where A has two children named B, the first not archivable, gives the second
    // B as Labelled.
    for (int id : level)
        for (const SeenFolder& folder : m_folders)
            if (folder.id == id && folder.mayArchive)
                return {id, FolderChoice::Outcome::Labelled};
    return {chosenFolder, FolderChoice::Outcome::NotAllowed};
}

} // namespace orvo
