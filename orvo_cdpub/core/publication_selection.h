#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvo {

class FolderTree;

// A folder chosen for publishing: its ID and its path of names in the tree.
struct SelectedFolder {
    int folderId = 0;
    QString path;
    bool operator==(const SelectedFolder&) const = default;
};

// What the administrator sets before publishing: the folders, the conditions that leave
// documents out, and the JPEG quality of published images. Kept in memory only.
class PublicationSelection {
public:
    static constexpr int kMinQuality = 10, kMaxQuality = 90, kQualityStep = 10, kDefaultQuality = 50;
    static constexpr char kKeywordPrefix[] = "KEYW:";
    static constexpr char kDescriptionPrefix[] = "DESC:";

    const QList<SelectedFolder>& folders() const { return m_folders; }
    const QStringList& conditions() const { return m_conditions; }
    int quality() const { return m_quality; }

    // Adds the folder of the tree unless it is already chosen; false when it was (or is unknown).
    bool addFolder(const FolderTree& tree, int folderId);
    // Adds the folder and every folder below it, in tree order; returns how many were new.
    int addSubTree(const FolderTree& tree, int folderId);
    // Removes an entry; the index of the entry that takes its place, or -1 when none does.
    int removeFolder(int index);

    // Adds a keyword condition and a description condition for the texts that are not empty,
    // each unless already there; returns how many were new.
    int addConditions(const QString& keyword, const QString& description);
    int removeCondition(int index);
    // Takes the conditions as they are written: "KEYW:" or "DESC:" followed by a text.
    bool setConditions(const QStringList& conditions);

    // Rounds to the slider's steps within its range.
    void setQuality(int percent);

    // A document is left out when a condition's text occurs, case-sensitively, in its keywords
    // (keyword conditions) or its description (description conditions).
    bool isExcluded(const QString& keywords, const QString& description) const;

private:
    QList<SelectedFolder> m_folders;
    QStringList m_conditions;
    int m_quality = kDefaultQuality;
};

// Every chosen folder and its ancestors up to the drawer, each once, in that order: the
// folders a publication describes so that its tree reaches each chosen folder.
QList<int> publicationFolderIds(const FolderTree& tree, const QList<SelectedFolder>& folders);

} // namespace orvo
