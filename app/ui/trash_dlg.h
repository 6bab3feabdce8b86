#pragma once

#include "trash_view_model.h"

#include <QDialog>

class QLabel;
class QProgressDialog;
class QPushButton;
class QTableWidget;

namespace orvo {

struct AppContext;
class RightsMap;

// The Trash window: the deletions the user may see (an administrator every user's), newest first.
// Restore puts the selected ones back where they were, Delete for Good removes them after asking;
// the list is read again after either, since another workstation may have changed the trash.
// Deleting for good runs on a worker (TrashPurgeJob) behind a progress window that can stop it.
class TTrashDlg : public QDialog {
    Q_OBJECT
public:
    TTrashDlg(AppContext& ctx, const RightsMap& rights, QWidget* parent = nullptr);
    ~TTrashDlg() override;

    // The IDs of the selected rows' entries, top first.
    QVector<int> selectedEntries() const;
    // What the last Restore or Delete for Good did, as the window says it.
    QString report() const;

public Q_SLOTS:
    void btnRestoreClick();
    void btnPurgeClick();

Q_SIGNALS:
    // Entries were restored: the explorer shows the folders that got something back.
    void restored(const QVector<int>& folderIds, const QString& report);
    // A Delete for Good has ended and the list is read again.
    void purgeFinished();

protected:
    void reject() override;

private:
    void fill();
    void purgeEnded();
    void showOutcome(const TrashViewModel::Outcome& outcome);
    void updateButtons();

    AppContext& m_ctx;
    const RightsMap& m_rights;
    TrashViewModel m_model;
    class TrashPurgeJob* m_job = nullptr;
    QProgressDialog* m_progress = nullptr;
    TrashViewModel::Outcome m_purged;
    QTableWidget* m_grid = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_purge = nullptr;
};

} // namespace orvo
