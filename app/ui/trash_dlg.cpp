/*
 * Shows the trash in a grid, keeping each row's entry ID on its first cell, and acts on the IDs of
 * the selected rows. Restore runs at once under a wait cursor. Delete for Good hands the IDs to a
 * TrashPurgeJob: each entryPurged signal adds to m_purged and moves the progress window, and
 * finished leads to purgeEnded. Both paths end in showOutcome, which shows the report and fills
 * the grid again from the database. m_job and m_progress are non-null only while a purge runs, and
 * purgeEnded is where they are cleared.
 */
#include "trash_dlg.h"

#include "app_context.h"
#include "form_helpers.h"
#include "message_box.h"
#include "message_catalog.h"
#include "rights.h"
#include "trash_purge_job.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orvo {

TTrashDlg::TTrashDlg(AppContext& ctx, const RightsMap& rights, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_rights(rights), m_model(ctx.db, ctx.audit, ctx.user) {
    setObjectName("TTrashDlg");
    setTag(this, 31000);
    setWindowTitle(tr("Trash"));
    m_grid = tagged(new QTableWidget(0, TrashViewModel::ColumnCount, this), 31001);
    m_grid->setObjectName("grdTrash");
    m_grid->setHorizontalHeaderLabels({tr("Name"), tr("Holds"), tr("Where It Was"), tr("Deleted"), tr("By")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets several entries be restored or deleted in one go, and whole rows are
    // selected so the first cell with the ID is always part of the selection.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &TTrashDlg::updateButtons);
    m_empty = new QLabel(this);
    m_empty->setObjectName("lblEmpty");
    m_status = new QLabel(this);
    m_status->setObjectName("lblStatus");
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_restore = tagged(new QPushButton(tr("&Restore"), this), 31002);
    m_restore->setObjectName("btnRestore");
    m_restore->setDefault(true);
    m_purge = tagged(new QPushButton(tr("Delete for &Good"), this), 31003);
    m_purge->setObjectName("btnPurge");
    auto* close = tagged(new QPushButton(tr("&Close"), this), 31004);
    close->setObjectName("btnClose");
    connect(m_restore, &QPushButton::clicked, this, &TTrashDlg::btnRestoreClick);
    connect(m_purge, &QPushButton::clicked, this, &TTrashDlg::btnPurgeClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_empty);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_restore, m_purge, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(760, 380);
    fill();
}

void TTrashDlg::fill() {
    m_model.reload();
    const QVector<TrashEntry>& entries = m_model.entries();
    // Clearing first keeps a refill from leaving rows selected that now hold other entries.
    m_grid->clearSelection();
    m_grid->setRowCount(int(entries.size()));
    for (int r = 0; r < entries.size(); ++r) {
        for (int c = 0; c < TrashViewModel::ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(TrashViewModel::text(entries[r], TrashViewModel::Column(c)));
            // The ID lives on the first cell's UserRole, and selectedEntries reads it from there
            // whatever the shown texts say.
            if (c == 0)
                item->setData(Qt::UserRole, entries[r].id);
            m_grid->setItem(r, c, item);
        }
    }
    m_grid->resizeColumnsToContents();
    m_empty->setText(entries.isEmpty() ? GetResString(417) : QString());
    m_empty->setVisible(entries.isEmpty());
    // The newest entry is ready for a Restore at once.
    if (!entries.isEmpty())
        m_grid->selectRow(0);
    // Called explicitly because an empty list with nothing selected before produces no selection
    // change to disable the buttons.
    updateButtons();
}

void TTrashDlg::updateButtons() {
    const bool any = m_grid->selectionModel()->hasSelection();
    m_restore->setEnabled(any);
    m_purge->setEnabled(any);
}

QVector<int> TTrashDlg::selectedEntries() const {
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    // Rows are sorted so the IDs come top first whatever order they were clicked in: selecting row
    // 3 and then row 1 gives the IDs of row 1, then row 3.
    std::sort(rows.begin(), rows.end());
    QVector<int> ids;
    for (const int row : rows)
        ids << m_grid->item(row, 0)->data(Qt::UserRole).toInt();
    return ids;
}

QString TTrashDlg::report() const {
    return m_status->text();
}

void TTrashDlg::showOutcome(const TrashViewModel::Outcome& outcome) {
    m_status->setText(outcome.report());
    fill();
}

void TTrashDlg::btnRestoreClick() {
    const QVector<int> ids = selectedEntries();
    // The buttons are disabled without a selection, but this public slot can still be called
    // directly.
    if (ids.isEmpty()) {
        m_status->setText(GetResString(211));
        return;
    }
    TrashViewModel::Outcome outcome;
    {
        // The braces end the wait cursor before the outcome is shown and the grid refilled.
        WaitCursor wait;
        outcome = m_model.restore(ids);
    }
    showOutcome(outcome);
    if (!outcome.done.isEmpty())
        Q_EMIT restored(outcome.folders, outcome.done.join(' '));
}

void TTrashDlg::btnPurgeClick() {
    const QVector<int> ids = selectedEntries();
    if (ids.isEmpty()) {
        m_status->setText(GetResString(211));
        return;
    }
    // The question states the count and defaults to No; any answer other than Yes leaves the trash
    // untouched.
    if (textMessageBox(this, GetResString(413).arg(ids.size()), QMessageBox::Question,
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Each entry goes in small transactions on the worker; the window counts the entries and its
    // Cancel stops the worker after the step in hand.
    m_restore->setEnabled(false);
    m_purge->setEnabled(false);
    // Reset so that nothing from an earlier purge is reported again.
    m_purged = {};
    // The job is given the login details rather than the database handle that m_model uses.
    m_job = new TrashPurgeJob(m_ctx.dbLogin(), m_ctx.user, m_rights, ids, this);
    m_progress = new QProgressDialog(GetResString(425), tr("Cancel"), 0, int(ids.size()), this);
    m_progress->setObjectName("dlgPurgeProgress");
    m_progress->setWindowModality(Qt::WindowModal);
    // The window appears only after 500 ms, so a short purge shows no window at all.
    m_progress->setMinimumDuration(500);
    // Without auto reset and auto close, reaching the maximum does not close the window; it stays
    // until purgeEnded removes it.
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    connect(m_progress, &QProgressDialog::canceled, m_job, &TrashPurgeJob::cancel);
    connect(m_job, &TrashPurgeJob::entryPurged, this, [this](int done, int entryId, PurgeOutcome result) {
        m_model.addPurged(m_purged, entryId, result);
        m_progress->setValue(done);
    });
    connect(m_job, &TrashPurgeJob::finished, this, &TTrashDlg::purgeEnded);
    m_job->start();
}

void TTrashDlg::purgeEnded() {
    // deleteLater rather than delete, because this runs from the job's own finished signal.
    m_progress->deleteLater();
    m_progress = nullptr;
    m_job->deleteLater();
    m_job = nullptr;
    showOutcome(m_purged);
    Q_EMIT purgeFinished();
}

void TTrashDlg::reject() {
    // Closed while deleting: the worker stops after its step; what is left stays in the trash.
    if (m_job)
        m_job->cancel();
    QDialog::reject();
}

TTrashDlg::~TTrashDlg() = default;

} // namespace orvo
