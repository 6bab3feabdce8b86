#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace orvo {

// A folder the user sees, as the folder choice needs it: drawers have parent 0.
struct SeenFolder {
    int id = 0;
    int parentId = 0;
    QString name;
    bool mayArchive = false; // the user may archive into it
};

// Where a document labelled with a folder path goes, and why.
struct FolderChoice {
    enum class Outcome {
        NoPath,     // no path: the chosen folder
        Labelled,   // the labelled folder
        NotFound,   // no folder the user sees has that path: the chosen folder
        NotAllowed, // the user may not archive into it: the chosen folder
    };
    int folderId = 0;
    Outcome outcome = Outcome::NoPath;
    bool fellBack() const { return outcome == Outcome::NotFound || outcome == Outcome::NotAllowed; }
    bool operator==(const FolderChoice&) const = default;
};

// The names of a folder path as a barcode writes it: parts between "/" or "\", spaces around each
// trimmed, empty parts left out.
QStringList folderPathNames(const QString& path);

// The folders a user sees, by path. Built from the user's folder tree (only the folders he may
// view, so a label never finds, nor tells of, any other); plain data, safe to share between
// threads once built.
class LabelFolders {
public:
    explicit LabelFolders(const QVector<SeenFolder>& folders);

    // The folder for a document whose label is `path`: the labelled folder when the user sees it
    // and may archive into it, otherwise `chosenFolder` with the reason. Names compare exactly;
    // where siblings share a name, a folder the user may archive into wins.
    FolderChoice choose(const QString& path, int chosenFolder) const;

private:
    QHash<int, QVector<int>> m_children; // parent ID -> indices into m_folders
    QVector<SeenFolder> m_folders;
};

} // namespace orvo
