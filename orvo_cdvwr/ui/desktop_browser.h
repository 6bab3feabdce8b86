#pragma once

#include <QSplitter>

class QFileSystemModel;
class QListView;
class QTreeView;

namespace orvo {
class DirectoryListModel;
}

namespace orvo::cdvwr {

// The Desktop view: a tree of the local folders bound to a list of the files of the folder
// clicked; a click on a file asks for it to be shown.
class DesktopBrowser : public QSplitter {
    Q_OBJECT
public:
    explicit DesktopBrowser(const QString& startDir, QWidget* parent = nullptr);

    void setCurrentDirectory(const QString& dir);
    QString currentDirectory() const;
    QListView* fileList() const { return m_files; }

Q_SIGNALS:
    void fileClicked(const QString& path);

private:
    QFileSystemModel* m_dirModel;
    DirectoryListModel* m_fileModel;
    QTreeView* m_tree;
    QListView* m_files;
};

} // namespace orvo::cdvwr
