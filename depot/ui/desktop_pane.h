#pragma once

#include "check_selection.h"

#include <QWidget>

class QFileSystemModel;
class QListView;
class QSplitter;
class QTreeView;

namespace orvo {

class DirectoryListModel;

// The Desktop Folders page: a folder tree over the local disks driving a file list, and the
// "ZIP Files" panel that shows an archive unpacked into the workspace.
class DesktopPane : public QWidget {
    Q_OBJECT
public:
    DesktopPane(const QString& startDir, const QString& zipDir, QWidget* parent = nullptr);

    // Limits the file list to names matching the mask ("*.tif"; "*.*" shows everything).
    void setFileMask(const QString& mask);
    void setCurrentDirectory(const QString& dir);
    QString currentDirectory() const;
    // Full paths of the selected files of the file list.
    QStringList selectedFiles() const;
    // Selects every file, none or the others; returns the number of files then selected (for All
    // the number of files listed).
    int applySelectionCommand(CheckOp op);
    // Unpacks a zip archive into the ZIP Files panel, replacing what it showed; false when the
    // name does not end in .zip or the archive cannot be read.
    bool UnZip(const QString& archive);
    QListView* fileList() const { return m_files; }

Q_SIGNALS:
    void folderClicked();
    void fileClicked(const QString& path);
    void zipEntryClicked(const QString& path);

private:
    QString m_zipDir;
    QFileSystemModel* m_dirModel;
    DirectoryListModel* m_fileModel;
    DirectoryListModel* m_zipModel;
    QTreeView* m_tree;
    QListView* m_files;
    QListView* m_zipList;
    QSplitter* m_zipSplitter;
};

} // namespace orvo
