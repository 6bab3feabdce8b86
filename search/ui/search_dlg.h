#pragma once

#include "search_query.h"

#include <QDialog>
#include <QHash>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace orvo {

class AuditTrail;
class DbEngine;
class RightsMap;

// "Search": finds folders or pages by up to four conditions on date, name, description and
// keywords, and pages by their text too, joined by OR or AND, among what the user may view. A tool window on
// top of the main window that never blocks it; a click on a hit asks for its folder (and page) to be shown.
class TSearchDlg : public QDialog {
    Q_OBJECT
public:
    // `rights` is the logged-on user's map, which must outlive the dialog.
    TSearchDlg(DbEngine& db, AuditTrail& audit, const RightsMap& rights, QWidget* parent = nullptr);

    // The checked rows' conditions, in row order, each with its row's joiner; the content row's
    // for pages only.
    QList<SearchCondition> conditions() const;
    SearchTarget target() const;
    // The comparisons' names in the language in force, after a switch while the window is open.
    void retranslateOperators();

public Q_SLOTS:
    void rbFoldersClick();
    void rbPagesClick();
    void cbDateClick();
    void EnableSearch();
    // Builds the statement into the hidden filter box; false (with a message) when it cannot.
    bool btnConditionsClick();
    void btnSearchClick();
    void DBGrid1CellClick(int row);
    void DBGrid2CellClick(int row);
    void btnCancelClick();

Q_SIGNALS:
    // A folder hit, or a page hit with its folder, was clicked.
    void folderChosen(int folderId);
    void pageChosen(int folderId, int pageId);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row {
        QCheckBox* check;
        QComboBox* op;
        QLineEdit* value;
        QPushButton* orButton = nullptr; // rows 1 to 3
        SearchField field;
    };
    QWidget* conditionsPage();
    QWidget* resultsPage();
    QTableWidget* grid(const char* name, int tag);
    void addRow(QWidget* parent, int index, const char* name, const QString& caption, SearchField field,
                int tag);
    void contentRow(QWidget* parent);
    void showHits(QTableWidget* grid, QLabel* count, const QList<SearchHit>& hits);
    // Snippets for the page hits from row `first` on that have none yet, `count` of them at most.
    void fillSnippets(int first, int count);
    // Snippets for the page hits in view, and as many again below them.
    void fillVisibleSnippets();

    DbEngine& m_db;
    AuditTrail& m_audit;
    const RightsMap& m_rights;
    SearchStatement m_statement;
    QList<SearchCondition> m_conditions; // of m_statement
    QList<SearchHit> m_pageHits;         // shown in DBGrid2, in its order
    QList<Row> m_rows;
    QCheckBox* cbContent;
    QLineEdit* edtContent;
    QTabWidget* m_tabs;
    QRadioButton* rbFolders;
    QRadioButton* rbPages;
    QLineEdit* edtFilter;
    QStackedWidget* m_results;
    QTableWidget* DBGrid1;
    QTableWidget* DBGrid2;
    QLabel* lblFolderCount;
    QLabel* lblPageCount;
    QPushButton* btnSearch;
};

} // namespace orvo
