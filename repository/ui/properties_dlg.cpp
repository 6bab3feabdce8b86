/*
 * A non-modal tool dialog that edits the date, name, description and keywords of one folder, one
 * page, or a group of pages. Its stack holds three pages, chosen and loaded by FolderProp,
 * PageProp or GroupProp; shown() reads the current one back. OK and Apply go through apply, which
 * writes the single object with writeProps or the group with applyGroup. After a successful write
 * it emits the matching rename or change signal; after a page was found deleted meanwhile it emits
 * pageGone. The window position is read from the config file on show and written back on close.
 */
#include "properties_dlg.h"

#include "form_helpers.h"
#include "orvo_config.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Each group list item carries its page ID in this role. It is read when the item becomes current
// and when the group is applied.
constexpr int kPageIdRole = Qt::UserRole + 1;

} // namespace

TPropDlg::TPropDlg(DbEngine& db, QWidget* parent) : QDialog(parent, Qt::Tool), m_db(db) {
    setObjectName("TPropDlg");
    setTag(this, 2480);
    setWindowTitle(tr("Properties"));
    setModal(false);
    // Pages are added as folder fields, then page fields, then the group page. Their stack indices
    // are what shown() casts to Shown and what FolderProp, PageProp and GroupProp set, so this
    // order must match that enum.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(fieldsPage("edtf", &m_folder));
    m_pages->addWidget(fieldsPage("edtp", &m_page));

    auto* group = new QWidget(m_pages);
    lbGroup = new QListWidget(group);
    lbGroup->setObjectName("lbGroup");
    lbGroup->setAccessibleName(tr("Pages"));
    lbGroup->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The order of the list is the order in which the names are numbered.
    lbGroup->setDragDropMode(QAbstractItemView::InternalMove);
    const auto check = [group](const char* name, const QString& text, int tag) {
        auto* box = tagged(new QCheckBox(text, group), tag);
        box->setObjectName(name);
        return box;
    };
    const auto edit = [group](const char* name, const QString& accessible, int limit) {
        auto* e = new QLineEdit(group);
        e->setObjectName(name);
        e->setAccessibleName(accessible);
        e->setMaxLength(limit);
        return e;
    };
    m_useDate = check("cbgDate", tr("&Date"), 2486);
    m_useName = check("cbgName", tr("&Name"), 2487);
    m_useDescription = check("cbgDescription", tr("D&escription"), 2488);
    m_useKeywords = check("cbgKeywords", tr("&Keywords"), 2489);
    m_groupDate = edit("edtgDate", tr("Date"), 32);
    // The tooltip warns that the limit covers the name together with its appended number.
    m_groupName = edit("edtgName", tr("Name"), kPropsNameWidth);
    m_groupName->setToolTip(tr("At most %1 characters, with the number").arg(kPropsNameWidth));
    // The start text is kept exactly as typed because its length becomes the number's width in
    // apply: "0001" means start 1, padded to 4 digits.
    edtgStart = edit("edtgStart", tr("Start Suffix"), 6);
    edtgStart->setText(QStringLiteral("0001"));
    edtgStart->setValidator(new QIntValidator(0, 999999, edtgStart));
    edtgInc = edit("edtgInc", tr("Increment By"), 5);
    edtgInc->setText(QStringLiteral("1"));
    edtgInc->setValidator(new QIntValidator(-99999, 99999, edtgInc));
    m_groupDescription = edit("edtgDescription", tr("Description"), 240);
    // Unlike the line edits, the keywords memo has no typing limit; only its tooltip states one.
    m_groupKeywords = new QPlainTextEdit(group);
    m_groupKeywords->setObjectName("edtgKeywords");
    m_groupKeywords->setAccessibleName(tr("Keywords"));
    m_groupKeywords->setToolTip(tr("At most %1 characters").arg(kPropsTextWidth));
    auto* grid = new QGridLayout(group);
    grid->addWidget(lbGroup, 0, 0, 1, 4);
    grid->addWidget(m_useDate, 1, 0);
    grid->addWidget(m_groupDate, 1, 1, 1, 3);
    grid->addWidget(m_useName, 2, 0);
    grid->addWidget(m_groupName, 2, 1, 1, 3);
    grid->addWidget(taggedLabel(group, "lblgStart", tr("&Start Suffix"), 2490, edtgStart), 3, 0);
    grid->addWidget(edtgStart, 3, 1);
    grid->addWidget(taggedLabel(group, "lblgInc", tr("&Increment By"), 2491, edtgInc), 3, 2);
    grid->addWidget(edtgInc, 3, 3);
    grid->addWidget(m_useDescription, 4, 0);
    grid->addWidget(m_groupDescription, 4, 1, 1, 3);
    grid->addWidget(m_useKeywords, 5, 0);
    grid->addWidget(m_groupKeywords, 5, 1, 1, 3);
    m_pages->addWidget(group);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = tagged(buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole), 2481);
    ok->setObjectName("btnOk");
    auto* applyButton = tagged(buttons->addButton(tr("&Apply"), QDialogButtonBox::ApplyRole), 2482);
    applyButton->setObjectName("btnApply");
    auto* close = tagged(buttons->addButton(tr("&Close"), QDialogButtonBox::RejectRole), 2483);
    close->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &TPropDlg::btnOkClick);
    connect(applyButton, &QPushButton::clicked, this, &TPropDlg::btnApplyClick);
    // Close goes through QDialog::close, so closeEvent saves the position and emits closed.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // A click on a group entry loads that page into the (hidden) page fields.
    connect(lbGroup, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            fill(m_page, readProps(m_db, PropsKind::Page, item->data(kPageIdRole).toInt()));
    });
}

// Builds one form of date, name, description and keywords fields, storing the widgets in *fields;
// the prefix makes their object names and picks which run of label tags is used.
QWidget* TPropDlg::fieldsPage(const char* prefix, Fields* fields) {
    auto* page = new QWidget(this);
    const auto edit = [&](const char* what, int limit) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QLatin1String(prefix) + QLatin1String(what));
        e->setMaxLength(limit);
        return e;
    };
    fields->date = edit("Date", 32);
    // The name field holds what the column holds; the keywords memo cannot be limited as it is
    // typed, so a longer text is refused when applied. Both say so in their hints.
    fields->name = edit("Name", kPropsNameWidth);
    fields->name->setToolTip(tr("At most %1 characters").arg(kPropsNameWidth));
    fields->description = edit("Description", 240);
    fields->keywords = new QPlainTextEdit(page);
    fields->keywords->setObjectName(QLatin1String(prefix) + QLatin1String("Keywords"));
    fields->keywords->setToolTip(tr("At most %1 characters").arg(kPropsTextWidth));
    const int base = QLatin1String(prefix) == QLatin1String("edtf") ? 2492 : 2496;
    auto* form = new QFormLayout(page);
    form->addRow(taggedLabel(page, "lblDate", tr("&Date"), base, fields->date), fields->date);
    form->addRow(taggedLabel(page, "lblName", tr("&Name"), base + 1, fields->name), fields->name);
    form->addRow(taggedLabel(page, "lblDescription", tr("D&escription"), base + 2, fields->description),
                 fields->description);
    form->addRow(taggedLabel(page, "lblKeywords", tr("&Keywords"), base + 3, fields->keywords),
                 fields->keywords);
    return page;
}

// Assumes the stack's current index is one of the Shown values; see the constructor's order of
// pages.
TPropDlg::Shown TPropDlg::shown() const {
    return Shown(m_pages->currentIndex());
}

void TPropDlg::fill(Fields& fields, const std::optional<ObjectProps>& props) {
    // A row deleted meanwhile leaves the fields as they were.
    if (!props)
        return;
    // The loaded values are kept so that apply can pass the stored description and keywords to
    // storedText along with the edited text.
    fields.stored = *props;
    fields.date->setText(userDateText(props->date));
    fields.name->setText(props->name);
    // The stand-in of an empty text shows as an empty field.
    fields.description->setText(shownText(TextColumn::Description, props->description));
    fields.keywords->setPlainText(shownText(TextColumn::Keywords, props->keywords));
}

// The folder ID is remembered for apply; the page is switched before the fields are loaded.
void TPropDlg::FolderProp(int folderId) {
    m_pages->setCurrentIndex(int(Shown::Folder));
    m_folderId = folderId;
    fill(m_folder, readProps(m_db, PropsKind::Folder, folderId));
}

void TPropDlg::PageProp(int pageId) {
    m_pages->setCurrentIndex(int(Shown::Page));
    m_pageId = pageId;
    std::optional<ObjectProps> props = readProps(m_db, PropsKind::Page, pageId);
    // A page without a name shows its ID.
    if (props && props->name.isEmpty())
        props->name = QString::number(pageId);
    fill(m_page, props);
}

// Only the list is rebuilt. The group check boxes and texts keep whatever they held from the last
// use, and the page fields are loaded only when an entry becomes current.
void TPropDlg::GroupProp(const QVector<PageRef>& pages) {
    m_pages->setCurrentIndex(int(Shown::Group));
    lbGroup->clear();
    for (const PageRef& p : pages) {
        auto* item = new QListWidgetItem(p.name, lbGroup);
        item->setData(kPageIdRole, p.pageId);
    }
}

// A blank field yields a null date and succeeds, which writes the date as empty. Unreadable text
// shows a warning with today's date as the format example, focuses the field and returns false, so
// the caller writes nothing.
bool TPropDlg::readDate(QLineEdit* field, QDate* date) {
    if (field->text().trimmed().isEmpty()) {
        *date = QDate();
        return true;
    }
    const std::optional<QDate> parsed = parseUserDate(field->text());
    if (!parsed) {
        // Nothing is written until the date can be read.
        QMessageBox::warning(this, QStringLiteral("ORVO"),
                             tr("\"%1\" is not a date. Please type it as %2.")
                                 .arg(field->text(), userDateText(QDate::currentDate())));
        field->setFocus();
        return false;
    }
    *date = *parsed;
    return true;
}

// Returns false when the dialog should stay open for correction: a bad date or a failed write. It
// returns true when the write succeeded or when the row was gone, since then there is nothing left
// to correct.
bool TPropDlg::apply() {
    switch (shown()) {
    case Shown::Folder:
    case Shown::Page: {
        const bool folder = shown() == Shown::Folder;
        const Fields& f = folder ? m_folder : m_page;
        // The date member is left default here and filled in by readDate just below.
        ObjectProps p{{},
                      f.name->text(),
                      storedText(TextColumn::Description, f.stored.description, f.description->text()),
                      storedText(TextColumn::Keywords, f.stored.keywords, f.keywords->toPlainText())};
        if (!readDate(f.date, &p.date))
            return false;
        const int id = folder ? m_folderId : m_pageId;
        QString error;
        // A false result with an error text is a failed write. A false result with no text means
        // the row no longer exists.
        if (!writeProps(m_db, folder ? PropsKind::Folder : PropsKind::Page, id, p, &error)) {
            if (!error.isEmpty()) {
                QMessageBox::warning(this, QStringLiteral("ORVO"), tr("Nothing was saved. %1").arg(error));
                return false;
            }
            // Deleted meanwhile: there is nothing left to write to.
            if (folder)
                QMessageBox::warning(
                    this, QStringLiteral("ORVO"),
                    tr("The folder no longer exists (deleted meanwhile); nothing was saved."));
            else
                Q_EMIT pageGone(id);
            // Returning true lets OK close the dialog, since a deleted row cannot be saved later
            // either.
            return true;
        }
        // The rename signal follows every successful write with a non-empty name, whether or not
        // the name changed.
        if (!p.name.isEmpty()) {
            if (folder)
                Q_EMIT folderRenamed(id, p.name);
            else
                Q_EMIT pageRenamed(id, p.name);
        }
        return true;
    }
    case Shown::Group: {
        // Only the parts whose box is ticked are set; the others stay at their defaults.
        GroupChange change;
        if (m_useDate->isChecked()) {
            QDate date;
            if (!readDate(m_groupDate, &date))
                return false;
            change.date = date;
        }
        if (m_useName->isChecked()) {
            change.name = m_groupName->text();
            // Example: start "0001" and increment "1" give start 1, width 4 and step 1; an empty
            // start gives 0 and width 0.
            change.start = edtgStart->text().toInt();
            change.width = int(edtgStart->text().size());
            change.step = edtgInc->text().toInt();
        }
        if (m_useDescription->isChecked())
            change.description = m_groupDescription->text();
        if (m_useKeywords->isChecked())
            change.keywords = m_groupKeywords->toPlainText();
        QList<int> ids;
        // IDs are gathered in the list's current order, which the user may have rearranged by
        // dragging, and which sets the order of numbering.
        for (int r = 0; r < lbGroup->count(); ++r)
            ids << lbGroup->item(r)->data(kPageIdRole).toInt();
        QString error;
        if (!applyGroup(m_db, ids, change, &error)) {
            QMessageBox::warning(this, QStringLiteral("ORVO"),
                                 tr("The pages could not be changed; none was. %1").arg(error));
            return false;
        }
        Q_EMIT groupChanged();
        return true;
    }
    }
    // Reached only for a stack index outside the Shown values; it reports failure.
    return false;
}

void TPropDlg::btnApplyClick() {
    apply();
}

void TPropDlg::btnOkClick() {
    // OK closes only after a successful apply, so a refused date or a failed write keeps the
    // entered values on screen.
    if (apply())
        close();
}

void TPropDlg::showEvent(QShowEvent* event) {
    IniFile ini = configIni();
    // With no saved position, the current x and y serve as defaults, so the dialog stays where it
    // is.
    move(ini.readInteger("PropDlg", "Left", x()), ini.readInteger("PropDlg", "Top", y()));
    QDialog::showEvent(event);
}

void TPropDlg::closeEvent(QCloseEvent* event) {
    IniFile ini = configIni();
    ini.writeInteger("PropDlg", "Left", x());
    ini.writeInteger("PropDlg", "Top", y());
    QDialog::closeEvent(event);
    // closed is emitted after the position is saved and the base handler has run.
    Q_EMIT closed();
}

} // namespace orvo
