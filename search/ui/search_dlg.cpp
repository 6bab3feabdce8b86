/*
 * Gives a non-blocking tool window that builds a folder or page search from checked condition
 * rows, runs it and lists the hits. The constructor builds a Conditions tab and a Results tab.
 * Editing a row checks it and calls EnableSearch, which gates the Search button. btnSearchClick
 * goes through btnConditionsClick to get a statement, runs it, and fills DBGrid1 or DBGrid2
 * through showHits. For pages, the content column is filled lazily by fillSnippets as the grid
 * scrolls; it reuses the stored m_conditions and m_pageHits, so those two must come from the same
 * search.
 */
#include "search_dlg.h"

#include "audit.h"
#include "content_search.h"
#include "db_engine.h"
#include "form_helpers.h"
#include "message_box.h"
#include "message_catalog.h"
#include "orvo_config.h"
#include "properties.h"
#include "rights.h"
#include "snippet_delegate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace orvo {

namespace {

// Item roles set on column 0 of each hit row; the cell-click handlers read them back to emit the
// chosen ids.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kFolderRole = Qt::UserRole + 2;

const char* const kSection = "SearchDlg";

} // namespace

// Qt::Tool with WindowStaysOnTopHint keeps the window above its parent without being modal;
// WA_DeleteOnClose makes Qt delete the dialog once it is closed.
TSearchDlg::TSearchDlg(DbEngine& db, AuditTrail& audit, const RightsMap& rights, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_db(db), m_audit(audit), m_rights(rights) {
    setObjectName("TSearchDlg");
    setTag(this, 14000);
    setWindowTitle(tr("Search"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("PageControl1");
    m_tabs->addTab(tagged(conditionsPage(), 30400), tr("Conditions"));
    m_tabs->addTab(tagged(resultsPage(), 30401), tr("Results"));

    btnSearch = tagged(new QPushButton(tr("&Search"), this), 14030);
    btnSearch->setObjectName("btnSearch");
    btnSearch->setDefault(true);
    // Off until EnableSearch finds at least one filled and checked condition.
    btnSearch->setEnabled(false);
    auto* close = tagged(new QPushButton(tr("&Close"), this), 14031);
    close->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSearch);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    connect(btnSearch, &QPushButton::clicked, this, &TSearchDlg::btnSearchClick);
    connect(close, &QPushButton::clicked, this, &TSearchDlg::btnCancelClick);
}

// Rows 0 to 3 come from addRow and row 4 from contentRow, all in one grid; Folders starts checked,
// so the content row starts disabled.
QWidget* TSearchDlg::conditionsPage() {
    auto* page = new QWidget(this);
    page->setObjectName("tsConditions");
    auto* kind = tagged(new QGroupBox(tr("Search "), page), 14001);
    kind->setObjectName("gbSearch");
    rbFolders = tagged(new QRadioButton(tr("Folders"), kind), 14002);
    rbFolders->setObjectName("rbFolders");
    rbFolders->setChecked(true);
    rbPages = tagged(new QRadioButton(tr("Pages"), kind), 14003);
    rbPages->setObjectName("rbPages");
    auto* kindLayout = new QHBoxLayout(kind);
    kindLayout->addWidget(rbFolders);
    kindLayout->addWidget(rbPages);
    connect(rbFolders, &QRadioButton::clicked, this, &TSearchDlg::rbFoldersClick);
    connect(rbPages, &QRadioButton::clicked, this, &TSearchDlg::rbPagesClick);

    auto* box = tagged(new QGroupBox(tr("Conditions"), page), 14004);
    box->setObjectName("gbConditions");
    // addRow and contentRow cast the box's layout to QGridLayout, so the grid must be installed
    // before either is called.
    new QGridLayout(box);
    addRow(box, 0, "Date", tr("Date"), SearchField::Date, 14005);
    addRow(box, 1, "Name", tr("Name"), SearchField::Name, 14010);
    addRow(box, 2, "Description", tr("Description"), SearchField::Description, 14015);
    addRow(box, 3, "Keywords", tr("Keywords"), SearchField::Keywords, 14020);
    contentRow(box);

    // Never shown; btnConditionsClick writes the built statement's SQL here.
    edtFilter = new QLineEdit(page);
    edtFilter->setObjectName("edtFilter");
    edtFilter->setVisible(false);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(kind);
    layout->addWidget(box);
    layout->addWidget(edtFilter);
    layout->addStretch();
    return page;
}

namespace {
// The signs read the same in both languages; the two words come from the catalog.
QString operatorText(SearchOp op) {
    switch (op) {
    case SearchOp::Equal: return QStringLiteral("=");
    case SearchOp::Greater: return QStringLiteral(">");
    case SearchOp::Less: return QStringLiteral("<");
    case SearchOp::GreaterOrEqual: return QStringLiteral(">=");
    case SearchOp::LessOrEqual: return QStringLiteral("<=");
    case SearchOp::StartingWith: return GetResString(216);
    case SearchOp::Containing: return GetResString(217);
    }
    return {};
}
} // namespace

// Each item's data holds its SearchOp, so the Date row's shorter list is renamed correctly even
// though its indexes differ from the other rows.
void TSearchDlg::retranslateOperators() {
    for (const Row& row : std::as_const(m_rows))
        for (int i = 0; i < row.op->count(); ++i)
            row.op->setItemText(i, operatorText(SearchOp(row.op->itemData(i).toInt())));
}

// Takes up to three tags: `tag` for the check box, and `tag + 1` and `tag + 2` for OR and AND, so
// the Name row's 14010 gives 14011 and 14012. The date row gets 5 comparisons and the others get
// all 7.
void TSearchDlg::addRow(QWidget* parent, int index, const char* name, const QString& caption,
                        SearchField field, int tag) {
    auto* grid = static_cast<QGridLayout*>(parent->layout());
    Row row{tagged(new QCheckBox(caption, parent), tag), new QComboBox(parent), new QLineEdit(parent),
            nullptr, field};
    row.check->setObjectName(QLatin1String("cb") + QLatin1String(name));
    row.op->setObjectName(QLatin1String("cmb") + QLatin1String(name));
    row.op->setAccessibleName(caption);
    row.value->setObjectName(QLatin1String("edt") + QLatin1String(name));
    row.value->setAccessibleName(caption);
    // A date is compared, never matched as text.
    for (const SearchOp op : {SearchOp::Equal, SearchOp::Greater, SearchOp::Less, SearchOp::GreaterOrEqual,
                              SearchOp::LessOrEqual, SearchOp::StartingWith, SearchOp::Containing})
        if (field != SearchField::Date || (op != SearchOp::StartingWith && op != SearchOp::Containing))
            row.op->addItem(operatorText(op), int(op));
    grid->addWidget(row.check, index, 0);
    grid->addWidget(row.op, index, 1);
    grid->addWidget(row.value, index, 2);
    grid->setColumnStretch(2, 1);
    row.value->setMinimumWidth(180);
    // The pair of a row joins its condition to the conditions below it; the content row, the
    // last, has none.
    if (index < 4) {
        row.orButton = tagged(new QPushButton(tr("OR"), parent), tag + 1);
        row.orButton->setObjectName(QStringLiteral("btnOr%1").arg(index + 1));
        auto* andButton = tagged(new QPushButton(tr("AND"), parent), tag + 2);
        andButton->setObjectName(QStringLiteral("btnAnd%1").arg(index + 1));
        // The group is exclusive, so exactly one of OR and AND stays checked; OR is the starting
        // choice.
        auto* pair = new QButtonGroup(parent);
        for (QPushButton* b : {row.orButton, andButton}) {
            b->setCheckable(true);
            // Without auto-default, a focused OR or AND button does not take over Enter from the
            // default Search button.
            b->setAutoDefault(false);
            pair->addButton(b);
        }
        row.orButton->setChecked(true);
        grid->addWidget(row.orButton, index, 3);
        grid->addWidget(andButton, index, 4);
    }
    // The check box follows the value box.
    connect(row.value, &QLineEdit::textChanged, this, [this, check = row.check](const QString& text) {
        check->setChecked(!text.isEmpty());
        EnableSearch();
    });
    // Each row's manual check only needs the Search button re-evaluated; cbDateClick does just
    // that.
    connect(row.check, &QCheckBox::clicked, this, &TSearchDlg::cbDateClick);
    m_rows.append(row);
}

// Pages only: enabled while pages are searched.
void TSearchDlg::contentRow(QWidget* parent) {
    auto* grid = static_cast<QGridLayout*>(parent->layout());
    cbContent = tagged(new QCheckBox(tr("Content contains"), parent), 14025);
    cbContent->setObjectName("cbContent");
    edtContent = new QLineEdit(parent);
    edtContent->setObjectName("edtContent");
    edtContent->setAccessibleName(cbContent->text());
    grid->addWidget(cbContent, 4, 0);
    // The content value spans columns 1 and 2, since this row has no comparison box.
    grid->addWidget(edtContent, 4, 1, 1, 2);
    cbContent->setEnabled(false);
    edtContent->setEnabled(false);
    connect(edtContent, &QLineEdit::textChanged, this, [this](const QString& text) {
        cbContent->setChecked(!text.isEmpty());
        EnableSearch();
    });
    connect(cbContent, &QCheckBox::clicked, this, &TSearchDlg::EnableSearch);
}

// Stack index 0 holds the folder grid and index 1 the page grid; the radio handlers switch between
// them by these indexes.
QWidget* TSearchDlg::resultsPage() {
    auto* page = new QWidget(this);
    page->setObjectName("tsResults");
    m_results = new QStackedWidget(page);
    m_results->setObjectName("PageControl2");
    DBGrid1 = grid("DBGrid1", 14040);
    DBGrid2 = grid("DBGrid2", 14041);
    DBGrid2->setColumnCount(5);
    DBGrid2->setHorizontalHeaderItem(4, new QTableWidgetItem(tr("Content")));
    DBGrid2->setItemDelegateForColumn(4, new TSnippetDelegate(DBGrid2));
    // Scrolling the page grid asks for the snippets of the newly visible rows.
    connect(DBGrid2->verticalScrollBar(), &QScrollBar::valueChanged, this, &TSearchDlg::fillVisibleSnippets);
    lblFolderCount = new QLabel(page);
    lblFolderCount->setObjectName("lblFolderCount");
    lblPageCount = new QLabel(page);
    lblPageCount->setObjectName("lblPageCount");
    for (auto [gridWidget, count, name] :
         {std::tuple{DBGrid1, lblFolderCount, "tsFolders"}, std::tuple{DBGrid2, lblPageCount, "tsPages"}}) {
        auto* holder = new QWidget(m_results);
        holder->setObjectName(name);
        auto* l = new QVBoxLayout(holder);
        l->addWidget(gridWidget);
        l->addWidget(count);
        m_results->addWidget(holder);
    }
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { DBGrid1CellClick(row); });
    connect(DBGrid2, &QTableWidget::cellClicked, this, [this](int row, int) { DBGrid2CellClick(row); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_results);
    return page;
}

// Four columns: name, description, keywords, date. Only DBGrid2 is widened afterwards to a fifth
// content column.
QTableWidget* TSearchDlg::grid(const char* name, int tag) {
    auto* g = tagged(new QTableWidget(0, 4, this), tag);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels({tr("Name"), tr("Description"), tr("Keywords"), tr("Date")});
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QList<SearchCondition> TSearchDlg::conditions() const {
    QList<SearchCondition> out;
    for (const Row& r : m_rows) {
        if (!r.check->isChecked())
            continue;
        // A row without an OR button counts as OR.
        const bool orJoin = !r.orButton || r.orButton->isChecked();
        // A checked row is included whatever its value, even an empty one.
        out.append({r.field, SearchOp(r.op->currentData().toInt()), r.value->text(),
                    orJoin ? SearchJoiner::Or : SearchJoiner::And});
    }
    if (target() == SearchTarget::Pages && cbContent->isChecked())
        out.append(contentSearchCondition(m_db, m_rights, edtContent->text()));
    return out;
}

SearchTarget TSearchDlg::target() const {
    return rbPages->isChecked() ? SearchTarget::Pages : SearchTarget::Folders;
}

void TSearchDlg::rbFoldersClick() {
    m_results->setCurrentIndex(0);
    cbContent->setEnabled(false);
    edtContent->setEnabled(false);
    EnableSearch();
}

void TSearchDlg::rbPagesClick() {
    m_results->setCurrentIndex(1);
    cbContent->setEnabled(true);
    edtContent->setEnabled(true);
    EnableSearch();
}

void TSearchDlg::cbDateClick() {
    EnableSearch();
}

// A row counts only when it is both checked and non-empty. The content row also has to be enabled,
// so text left in it while Folders is chosen does not enable Search.
void TSearchDlg::EnableSearch() {
    bool any = false;
    for (const Row& r : m_rows)
        any = any || (r.check->isChecked() && !r.value->text().isEmpty());
    any = any || (cbContent->isEnabled() && cbContent->isChecked() && !edtContent->text().isEmpty());
    btnSearch->setEnabled(any);
}

// Stores both the conditions and the statement, which btnSearchClick and fillSnippets use
// afterwards. The filter box gets the SQL even when the statement is not ok.
bool TSearchDlg::btnConditionsClick() {
    m_conditions = conditions();
    m_statement = buildSearchStatement(m_db, m_rights, target(), m_conditions);
    edtFilter->setText(m_statement.sql);
    if (m_statement.ok())
        return true;
    // The conditions the user can get wrong: a content text with no word in it, a date the
    // locale cannot read.
    const bool noWord = std::any_of(m_conditions.begin(), m_conditions.end(), [](const SearchCondition& c) {
        return c.field == SearchField::Content && c.contentSql.isEmpty();
    });
    if (noWord)
        catalogMessageBox(this, 150, QMessageBox::Warning);
    else
        catalogDetailBox(this, 110, userDateText(QDate::currentDate()), QMessageBox::Warning);
    return false;
}

void TSearchDlg::btnSearchClick() {
    if (!btnConditionsClick())
        return;
    // The search is audited before it runs, so a statement that runDB later refuses is still
    // recorded.
    auditSearch(m_audit, m_statement);
    std::optional<QList<SearchHit>> hits;
    {
        // The wait cursor lasts only for the query, so it is restored before any message box.
        WaitCursor wait;
        hits = runSearch(m_db, m_statement);
    }
    // A refused statement leaves the grid and the count as they were.
    if (!hits) {
        catalogMessageBox(this, 111, QMessageBox::Warning);
        return;
    }
    const bool pages = m_statement.target == SearchTarget::Pages;
    showHits(pages ? DBGrid2 : DBGrid1, pages ? lblPageCount : lblFolderCount, *hits);
    m_tabs->setCurrentIndex(1);
    // Only page searches replace m_pageHits, and the first kSnippetsAtOnce rows get their snippets
    // at once.
    if (pages) {
        m_pageHits = *hits;
        fillSnippets(0, kSnippetsAtOnce);
    }
}

// Clearing to zero rows first deletes the previous items before the new rows are filled.
void TSearchDlg::showHits(QTableWidget* grid, QLabel* count, const QList<SearchHit>& hits) {
    grid->setRowCount(0);
    grid->setRowCount(int(hits.size()));
    for (int r = 0; r < hits.size(); ++r) {
        const SearchHit& h = hits[r];
        const QStringList texts{h.name, shownText(TextColumn::Description, h.description),
                                shownText(TextColumn::Keywords, h.keywords), userDateText(h.date)};
        for (int c = 0; c < texts.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(texts[c]));
        grid->item(r, 0)->setData(kIdRole, h.id);
        grid->item(r, 0)->setData(kFolderRole, h.folderId);
        // Only the page grid has a fifth column. It gets an empty item with no snippet role, which
        // fillSnippets reads as still needed.
        if (grid->columnCount() >= 5)
            grid->setItem(r, 4, new QTableWidgetItem());
    }
    count->setText(QString::number(hits.size()));
}

// Collects at most `count` rows from `first` on whose content cell has no snippet yet, fetches
// their snippets in one call and stores them. For example, with first 10 and count 20, where rows
// 10 to 14 already have snippets, rows 15 to 34 are fetched.
void TSearchDlg::fillSnippets(int first, int count) {
    QList<SearchHit> wanted;
    // A row's content cell holds its snippet once one was made for it, an empty one included.
    QList<QTableWidgetItem*> cells;
    for (int r = std::max(first, 0); r < int(m_pageHits.size()) && cells.size() < count; ++r) {
        QTableWidgetItem* cell = DBGrid2->item(r, 4);
        // Rows without a content cell, or that already hold a snippet, are skipped and do not
        // count toward `count`.
        if (!cell || cell->data(kSnippetRole).isValid())
            continue;
        wanted << m_pageHits[r];
        cells << cell;
    }
    if (cells.isEmpty())
        return;
    const QHash<int, QString> snippets = contentSnippets(m_db, m_conditions, wanted);
    for (int i = 0; i < cells.size(); ++i) {
        // A hit missing from the result gets an empty snippet, which is still stored so it is not
        // asked for again.
        const QString snippet = snippets.value(wanted[i].id);
        cells[i]->setText(snippetPlainText(snippet));
        cells[i]->setData(kSnippetRole, snippet);
    }
}

// Fetches twice the number of visible rows, starting at the top visible row. With rows 10 to 19 in
// view, that is 20 rows from row 10.
void TSearchDlg::fillVisibleSnippets() {
    const int top = DBGrid2->rowAt(0);
    // rowAt returns -1 when the grid has no rows.
    if (top < 0)
        return;
    const int bottom = DBGrid2->rowAt(DBGrid2->viewport()->height() - 1);
    // When the last row ends above the bottom of the viewport, rowAt gives -1 and the last row is
    // used instead.
    const int inView = (bottom < 0 ? DBGrid2->rowCount() - 1 : bottom) - top + 1;
    fillSnippets(top, 2 * inView);
}

void TSearchDlg::DBGrid1CellClick(int row) {
    if (const QTableWidgetItem* item = DBGrid1->item(row, 0))
        Q_EMIT folderChosen(item->data(kIdRole).toInt());
}

// Page hits carry their folder in kFolderRole, so the receiver can open the folder before the
// page.
void TSearchDlg::DBGrid2CellClick(int row) {
    if (const QTableWidgetItem* item = DBGrid2->item(row, 0))
        Q_EMIT pageChosen(item->data(kFolderRole).toInt(), item->data(kIdRole).toInt());
}

void TSearchDlg::btnCancelClick() {
    close();
}

// Every comparison box returns to its first entry, "=", and the position saved by closeEvent is
// restored, with the current position as the default.
void TSearchDlg::showEvent(QShowEvent* event) {
    for (const Row& r : m_rows)
        r.op->setCurrentIndex(0);
    IniFile ini = configIni();
    move(ini.readInteger(kSection, "Left", x()), ini.readInteger(kSection, "Top", y()));
    QDialog::showEvent(event);
}

// Saves the position that showEvent reads back the next time the window opens.
void TSearchDlg::closeEvent(QCloseEvent* event) {
    IniFile ini = configIni();
    ini.writeInteger(kSection, "Left", x());
    ini.writeInteger(kSection, "Top", y());
    QDialog::closeEvent(event);
}

} // namespace orvo
