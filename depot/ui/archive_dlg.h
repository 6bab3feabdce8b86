#pragma once

#include "capture_options.h"
#include "import_pipeline.h"
#include "rights.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace orvo {

struct AppContext;
class FolderPane;
class Depot;

// "Archive": the files chosen in the desktop view are dragged onto a folder the user may archive
// into, or stored into the highlighted folder with "Store in Folder" (and Enter), as new documents.
// Switches for the run, set from the capture defaults of Setup, clean the pages and split batches
// at separator sheets; the duplicate choice and the labels' meaning are Setup's.
class TArchiveDlg : public QDialog {
    Q_OBJECT
public:
    TArchiveDlg(AppContext& ctx, const RightsMap& rights, const QStringList& files,
                QWidget* parent = nullptr);
    ~TArchiveDlg() override;

    // Starts importing the selected files into the folder on workers; archived() tells the end.
    // One import at a time: false, and nothing started, while one runs or nothing is selected.
    bool ArchiveFiles(int folderId);
    bool importing() const { return m_importing; }

public Q_SLOTS:
    void btnCloseClick();
    // Stores the selected files into the folder highlighted in the tree, as a drop there does.
    void btnStoreClick();
    // Asks for more files to archive.
    void btnAddFilesClick();
    // Esc and the window's close button stop a running import, as "Close" does.
    void reject() override;

Q_SIGNALS:
    // The import ended; `folderName` is the folder the files went into.
    void archived(const orvo::ImportSummary& summary, const QString& folderName);

protected:
    // Enter in the tree stores too: the tree itself takes Enter to open a folder.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lbFilesClick();
    void showDir(const QString& path);
    void addFiles(const QStringList& files);
    void fileDone(bool stored);
    void importFinished(const ImportSummary& summary);
    QGroupBox* createSwitches();
    // Setup's capture defaults with this run's switches.
    CaptureOptions chosenOptions() const;
    void setRunning(bool running);

    AppContext& m_ctx;
    const RightsMap m_rights;
    const CaptureOptions m_defaults;
    QString m_dir;
    FolderPane* tvArchive;
    QListWidget* lbFiles;
    QLabel* imgPreview;
    QLabel* lblDir;
    QLabel* lblStatus;
    QCheckBox* cbRemove;
    QGroupBox* gbCapture;
    QCheckBox *cbDespeckle, *cbDeskew, *cbTurnUpright, *cbDropBlank, *cbSplit;
    QProgressBar* ProgressBar1;
    QPushButton* btnClose;
    QPushButton* btnAddFiles;
    QPushButton* btnStore;
    std::unique_ptr<Depot> m_depot;
    std::unique_ptr<Importer> m_importer;
    std::unique_ptr<ImportPipeline> m_pipeline;
    QList<QListWidgetItem*> m_running; // the entries of the running import, in its order
    int m_done = 0;
    QString m_folderName; // of the running import
    QStringList m_notes;  // pictures stored without a thumbnail
    bool m_importing = false;
    bool m_closeWhenDone = false;
};

} // namespace orvo
