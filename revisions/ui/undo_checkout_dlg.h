#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace orvo {

class DbEngine;
class HoldMarks;

// The documents the user holds. A double click on a row, or the dialog's button on the selected
// rows, undoes their check-out (after asking, since that deletes the working copy), or checks them
// in with the note typed, depending on how the dialog was opened; the list mode only shows them.
class TUndoCheckoutDlg : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Undo, CheckIn, List };

    TUndoCheckoutDlg(Mode mode, DbEngine& db, HoldMarks& marks, const QString& tempDir,
                     QWidget* parent = nullptr);

    // Reads the held documents into the grid again.
    void fill();

public Q_SLOTS:
    void grdCheckoutDblClick(int row);
    // "Undo Check Out" or "Check In": the same on every selected row.
    void btnActClick();

Q_SIGNALS:
    // What a check-in or an undone check-out did, as the dialog's own status line says it.
    void confirmed(const QString& text);

private:
    // Undoes or checks in the held documents of the grid's rows; the grid is read again after.
    void actOn(const QList<int>& rows);
    // Asks before the working copy at `copy` is deleted; true for Yes.
    bool confirmUndo(const QString& pageName, const QString& copy);

    Mode m_mode;
    DbEngine& m_db;
    HoldMarks& m_marks;
    QString m_tempDir;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace orvo
