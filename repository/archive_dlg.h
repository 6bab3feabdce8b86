#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace orvo {

struct AppContext;
class FolderPane;
class RightsMap;

// "Archive": the files chosen in the desktop view are dragged onto a folder the user may archive
// into and stored there as new documents.
class TArchiveDlg : public QDialog {
    Q_OBJECT
public:
    TArchiveDlg(AppContext& ctx, const RightsMap& rights, const QStringList& files,
                QWidget* parent = nullptr);

    // Imports the selected files into the folder; returns how many were stored. One import at a
    // time: a call while one runs stores nothing.
    int ArchiveFiles(int folderId);
    bool importing() const { return m_importing; }

public Q_SLOTS:
    void btnCloseClick();
    // Esc and the window's close button stop a running import, as "Close" does.
    void reject() override;

private:
    void lbFilesClick();
    void showDir(const QString& path);

    AppContext& m_ctx;
    QString m_dir;
    FolderPane* tvArchive;
    QListWidget* lbFiles;
    QLabel* imgPreview;
    QLabel* lblDir;
    QLabel* lblStatus;
    QCheckBox* cbRemove;
    QProgressBar* ProgressBar1;
    QPushButton* btnClose;
    bool m_stop = false;
    bool m_importing = false;
    bool m_closeWhenDone = false;
};

} // namespace orvo
