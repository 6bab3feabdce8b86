#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace orvo {

class DbEngine;
class HoldMarks;

// The documents the user holds. A double click on a row undoes its check-out (after asking, since
// that deletes the working copy), or checks it in with the note typed, depending on how the dialog
// was opened; the list mode only shows them.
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

Q_SIGNALS:
    // What a check-in or an undone check-out did, as the dialog's own status line says it.
    void confirmed(const QString& text);

private:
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
