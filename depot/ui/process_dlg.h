#pragma once

#include "hand_out_file.h"

#include <QDialog>
#include <functional>

class QLabel;

namespace orvo {

// "Process Files": the handed-out copies in the Process directory, to be dragged to other programs.
// It names the directory and offers to show it in the desktop's file manager.
class TProcessDlg : public QDialog {
    Q_OBJECT
public:
    // Shows a directory on the desktop; false when nothing could show it.
    using FolderOpener = std::function<bool(const QString& directory)>;

    TProcessDlg(const QVector<HandOutFile>& files, const QString& processDir, QWidget* parent = nullptr,
                FolderOpener openFolder = {});

    // The copies written into the Process directory.
    const QStringList& written() const { return m_written; }

public Q_SLOTS:
    void btnOpenFolderClick();

private:
    QString m_dir;
    FolderOpener m_openFolder;
    QStringList m_written;
    QLabel* m_where = nullptr;
};

} // namespace orvo
