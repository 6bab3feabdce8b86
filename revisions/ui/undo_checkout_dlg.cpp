/*
 * Lists the documents held in the hold marks and, depending on the mode, undoes their check-out or
 * checks them in; List mode only shows them. A double click acts on one row, and the default
 * button (which Enter also presses) acts on the selected rows. Both go through actOn, which
 * handles each row, writes what was done and what failed into the status label, emits confirmed
 * for the successes and then refills the grid. The note field is shown and read only in check-in
 * mode.
 */
#include "undo_checkout_dlg.h"

#include "check_in.h"
#include "form_helpers.h"
#include "hold_marks.h"
#include "message_box.h"
#include "message_catalog.h"
#include "version_history.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orvo {

TUndoCheckoutDlg::TUndoCheckoutDlg(Mode mode, DbEngine& db, HoldMarks& marks, const QString& tempDir,
                                   QWidget* parent)
    : QDialog(parent), m_mode(mode), m_db(db), m_marks(marks), m_tempDir(tempDir) {
    setObjectName("TUndoCheckoutDlg");
    setTag(this, 17000);
    m_grid = tagged(new QTableWidget(0, 4, this), 17001);
    m_grid->setObjectName("grdCheckout");
    m_grid->setHorizontalHeaderLabels({tr("ID"), tr("Name"), tr("File Name"), tr("Location")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected for the button; a double click still acts on one row.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { grdCheckoutDblClick(row); });
    auto* hint = tagged(new QLabel(this), 17002);
    hint->setObjectName("lblHint");
    m_note = tagged(new QLineEdit(this), 17003);
    m_note->setObjectName("edtNote");
    m_note->setMaxLength(255);
    m_status = new QLabel(this);
    m_status->setObjectName("lblStatus");
    m_status->setWordWrap(true);
    auto* close = tagged(new QPushButton(tr("&Close"), this), 17004);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // One button for what the dialog was opened for; Enter presses it.
    QPushButton* act = nullptr;
    if (mode == Mode::Undo) {
        act = tagged(new QPushButton(tr("&Undo Check Out"), this), 30010);
        act->setObjectName("btnUndoCheckout");
    } else if (mode == Mode::CheckIn) {
        act = tagged(new QPushButton(tr("Check &In"), this), 30011);
        act->setObjectName("btnCheckIn");
    }
    // In List mode there is no action button, so only Close remains.
    if (act) {
        act->setDefault(true);
        connect(act, &QPushButton::clicked, this, &TUndoCheckoutDlg::btnActClick);
    }
    switch (mode) {
    case Mode::Undo:
        setWindowTitle(GetResString(214));
        hint->setText(GetResString(215));
        break;
    case Mode::CheckIn:
        setWindowTitle(GetResString(39));
        hint->setText(GetResString(41));
        break;
    case Mode::List:
        setWindowTitle(GetResString(51));
        break;
    }
    hint->setVisible(mode != Mode::List);
    m_note->setVisible(mode == Mode::CheckIn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_note);
    layout->addWidget(hint);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (act)
        buttons->addWidget(act);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(720, 360);
    // Rows come from the hold marks, both at construction and after each action.
    fill();
}

void TUndoCheckoutDlg::fill() {
    bool ok = false;
    const QVector<HeldDocument> held = m_marks.heldDocuments(&ok);
    // The row count follows the held list and every cell is rewritten. A row whose document is no
    // longer held therefore disappears after an action.
    m_grid->setRowCount(int(held.size()));
    for (int r = 0; r < held.size(); ++r) {
        auto* id = new QTableWidgetItem(QString::number(held[r].depotId));
        // The depot id is also stored as item data, and actOn reads it from there rather than from
        // the cell text.
        id->setData(Qt::UserRole, held[r].depotId);
        m_grid->setItem(r, 0, id);
        m_grid->setItem(r, 1, new QTableWidgetItem(held[r].pageName));
        m_grid->setItem(r, 2, new QTableWidgetItem(held[r].fileName));
        m_grid->setItem(r, 3, new QTableWidgetItem(held[r].location));
    }
    // The status label is written here only on failure, so the message that actOn has just set
    // stays visible after the refill.
    if (!ok)
        m_status->setText(tr("The checked-out documents could not be read."));
}

void TUndoCheckoutDlg::grdCheckoutDblClick(int row) {
    if (row >= 0 && row < m_grid->rowCount())
        actOn({row});
}

void TUndoCheckoutDlg::btnActClick() {
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty()) {
        m_status->setText(GetResString(211));
        return;
    }
    // Selected rows come back in selection order. Sorting makes the documents be handled and
    // reported in grid order: selecting row 2 and then row 0 handles row 0 first.
    std::sort(rows.begin(), rows.end());
    actOn(rows);
}

void TUndoCheckoutDlg::actOn(const QList<int>& rows) {
    // List mode only shows rows, so acting on it does nothing.
    if (m_mode == Mode::List)
        return;
    QStringList errors, done;
    // The grid is refilled only after the loop, so every row index stays valid while the rows are
    // handled.
    for (const int row : rows) {
        const int depotId = m_grid->item(row, 0)->data(Qt::UserRole).toInt();
        const QString name = m_grid->item(row, 1)->text();
        QString error;
        if (m_mode == Mode::Undo) {
            const QString copy = m_marks.workingCopy(depotId);
            // If the user declines, the working copy, the hold and the row all stay, and nothing
            // is reported for that row. A document with no working copy is not asked about and is
            // reported as no longer checked out.
            if (!copy.isEmpty() && !confirmUndo(name, copy))
                continue;
            if (copy.isEmpty() || !UndoCheckOut(m_marks, depotId))
                error = tr("Document %1 is no longer checked out by you.").arg(depotId);
            else
                done << GetResString(249).arg(name);
        } else {
            WaitCursor wait;
            if (UpdateDocumentRevision(m_db, m_marks, m_tempDir, depotId, m_note->text(), &error) ==
                CheckInResult::Stored) {
                // A stored version counts as done, so any text the call put into error is dropped.
                error.clear();
                // The new version is the newest row of the document's history.
                done << GetResString(243).arg(documentHistory(m_db, depotId).size()).arg(name);
            }
        }
        if (!error.isEmpty())
            errors << error;
    }
    // Successes are listed first, then failures, one per line.
    m_status->setText((done + errors).join('\n'));
    if (!done.isEmpty())
        Q_EMIT confirmed(done.join(QStringLiteral("; ")));
    fill();
}

bool TUndoCheckoutDlg::confirmUndo(const QString& pageName, const QString& copy) {
    // The working copy may hold days of edits: it goes only when the user says so.
    const QString path = QDir::toNativeSeparators(QFileInfo(copy).absoluteFilePath());
    // The wording depends on whether the working copy is still on disk.
    const QString text =
        QFileInfo::exists(copy)
            ? tr("Undo the check-out of %1?\n\nThe working copy will be deleted, with every change made to "
                 "it since the check-out:\n%2")
            : tr("Undo the check-out of %1?\n\nIts working copy is no longer there:\n%2");
    // No is the default, so Enter keeps the copy; only Yes returns true.
    return textMessageBox(this, text.arg(pageName, path), QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace orvo
