#pragma once

#include "folder_tree.h"
#include "publication_selection.h"
#include "publisher.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvo {

struct AppContext;
class PublishWorker;

// The CD publisher's main window: the folder tree on the left; on the right the folders chosen,
// the exclusion conditions, the JPEG quality and the progress of a publication.
class TCDPublisher : public QMainWindow {
    Q_OBJECT
public:
    explicit TCDPublisher(AppContext& ctx, QWidget* parent = nullptr);
    ~TCDPublisher() override;

    // Runs the administrators' logon and fills the tree; false when the logon was cancelled or
    // the database could not be opened afterwards.
    bool FormShow();
    // What a logged-on window starts with: the tree of every folder.
    void FillTree();

    const PublicationSelection& selection() const { return m_selection; }
    bool isPublishing() const;

public Q_SLOTS:
    void btnAddFolderClick();
    void btnAddAllFoldersClick();
    void btnRemoveFolderClick();
    void btnAddCondClick();
    void btnRemCondClick();
    void TrackBar1Change(int value);
    // "Publish CD": asks for the directory, then publishes into it.
    void Export1Click();
    // Publishes into `target` off the window's thread; the Progress page follows it.
    void DOExport(const QString& target);
    void btnCancelClick();
    void About1Click();

Q_SIGNALS:
    void publicationFinished(const orvo::PublishResult& result);

private:
    void buildForm();
    QWidget* buildFoldersPage();
    QWidget* buildExcludePage();
    QWidget* buildOptionsPage();
    QWidget* buildProgressPage();
    void addTreeLevel(QTreeWidgetItem* parent, const QVector<int>& rows);
    int currentFolderId() const;
    void showFolders(int select);
    void showProgress(const PublishProgress& progress);
    void showResult(const PublishResult& result);
    void setEditable(bool editable);

    AppContext& m_ctx;
    FolderTree m_tree;
    PublicationSelection m_selection;
    std::unique_ptr<PublishWorker> m_worker;
    QString m_target; // of the publication running or last run

    QTreeWidget* tvDatabase;
    QTabWidget* pcMain;
    QWidget* tsFolders;
    QWidget* tsProgress;
    QListWidget* lbFolders;
    QPushButton* btnAddFolder;
    QPushButton* btnAddAllFolders;
    QPushButton* btnRemoveFolder;
    QLineEdit* edtKeyword;
    QLineEdit* edtDesc;
    QPushButton* btnAddCond;
    QPushButton* btnRemCond;
    QListWidget* lbExclude;
    QSlider* TrackBar1;
    QLabel* lblCurrQuality;
    QLabel* lblProgress;
    QProgressBar* pbFolders;
    QProgressBar* pbDocuments;
    QPushButton* btnCancel;
    QListWidget* lbFailed;
    QAction* Export1;
};

} // namespace orvo
