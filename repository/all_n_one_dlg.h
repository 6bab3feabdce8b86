#pragma once

#include "command_table.h"

#include <QWidget>

class QAbstractItemModel;
class QSplitter;
class QTabWidget;

namespace orvo {

class ViewerPane;

// The repository explorer inside the main window: the Database, Desktop Folders and Workflow
// pages on the left, the viewer on the right. It keeps what ties the panes together: the mode,
// the current folder and the shown document.
class TAllNOneDlg : public QWidget {
    Q_OBJECT
public:
    explicit TAllNOneDlg(QWidget* parent = nullptr);

    ExplorerMode mode() const { return m_mode; }
    void setMode(ExplorerMode mode) { m_mode = mode; }
    ViewerPane* viewer() const { return m_viewer; }

    // Shows the left page with that objectName ("TabSheetDB", "TabSheetDesktop", "TabSheetWorkflow").
    void showTab(const QString& name);
    QString activeTab() const;
    // Forgets the open folder and the shown document, so the next click loads them again.
    void forgetCurrent();
    int currentFolderId() const { return m_currentFolderId; }
    int shownDocumentId() const { return m_shownDocumentId; }

    // The model whose check boxes the selection commands work on: the list of the active page,
    // or none when that page has no list.
    QAbstractItemModel* checkModel() const;

private:
    QSplitter* m_splitter;
    QTabWidget* m_pages; // PageControl1
    ViewerPane* m_viewer;
    ExplorerMode m_mode = ExplorerMode::None;
    int m_currentFolderId = -1;
    int m_shownDocumentId = -1;
};

} // namespace orvo
