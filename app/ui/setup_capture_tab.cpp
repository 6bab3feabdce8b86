/*
 * Builds the Capture page of the set-up dialog and moves a CaptureOptions record in and out of it.
 * The constructor lays out three groups and wires each switch to grey the controls that only count
 * with it on; showOptions then fills every control from a record, problem and focusProblem judge
 * the two boxes whose text has to be readable before anything is kept, and chosenOptions reads the
 * controls back into a record. Call problem first: chosenOptions quietly uses a fresh record's
 * threshold for text it cannot read, so a bad entry would be lost rather than reported.
 */
#include "setup_capture_tab.h"

#include "form_helpers.h"
#include "setup_app_checks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Sets the object name and the tag in one call and hands back the widget with its own type, so the
// result can go straight into a typed member such as a QCheckBox pointer.
template <class W> W* named(W* widget, const char* name, int tag) {
    widget->setObjectName(QLatin1String(name));
    return tagged(widget, tag);
}

// An explanatory label that wraps, so a long sentence can span both grid columns without widening
// the page.
QLabel* note(QWidget* parent, const char* name, const QString& text, int tag) {
    auto* label = named(new QLabel(text, parent), name, tag);
    label->setWordWrap(true);
    return label;
}

} // namespace

SetupCaptureTab::SetupCaptureTab(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheetCapture");
    setTag(this, 30500);
    setWindowTitle(tr("Capture"));
    auto* layout = new QVBoxLayout(this);

    // The four cleaning switches sit in a two-by-two grid, and the threshold row and its note each
    // span both columns in rows 2 and 3 beneath them.
    auto* cleaning = named(new QGroupBox(tr("Scanned and Imported Pages"), this), "gbCleaning", 30501);
    auto* cleanGrid = new QGridLayout(cleaning);
    cbDespeckle = named(new QCheckBox(tr("Remove &specks"), cleaning), "cbDespeckle", 30502);
    cbDeskew = named(new QCheckBox(tr("S&traighten skewed pages"), cleaning), "cbDeskew", 30503);
    cbTurnUpright = named(new QCheckBox(tr("Turn pages &upright"), cleaning), "cbTurnUpright", 30504);
    cbDropBlank = named(new QCheckBox(tr("Drop &blank pages"), cleaning), "cbDropBlank", 30505);
    edtBlankThreshold = named(new QLineEdit(cleaning), "edtBlankThreshold", 0);
    edtBlankThreshold->setMaximumWidth(80);
    cleanGrid->addWidget(cbDespeckle, 0, 0);
    cleanGrid->addWidget(cbDeskew, 0, 1);
    cleanGrid->addWidget(cbTurnUpright, 1, 0);
    cleanGrid->addWidget(cbDropBlank, 1, 1);
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(taggedLabel(cleaning, "lblBlankThreshold", tr("Blank below this much &ink (%):"),
                                        30506, edtBlankThreshold));
    thresholdRow->addWidget(edtBlankThreshold);
    thresholdRow->addStretch();
    cleanGrid->addLayout(thresholdRow, 2, 0, 1, 2);
    cleanGrid->addWidget(note(cleaning, "lblBlankNote",
                              tr("Percent of the page's area, 0.001 to 5. A few specks or a punched hole "
                                 "stay below it; a short line of handwriting does not."),
                              30507),
                         3, 0, 1, 2);

    // The batch switch spans row 0, the separator and prefix boxes with their labels take rows 1
    // and 2, the note row 3 and the label targets row 4.
    auto* split = named(new QGroupBox(tr("Batches"), this), "gbSplit", 30508);
    auto* splitGrid = new QGridLayout(split);
    cbSplit = named(new QCheckBox(tr("S&plit batches at separator sheets"), split), "cbSplit", 30509);
    edtSeparatorText = named(new QLineEdit(split), "edtSeparatorText", 0);
    edtLabelPrefix = named(new QLineEdit(split), "edtLabelPrefix", 0);
    splitGrid->addWidget(cbSplit, 0, 0, 1, 2);
    splitGrid->addWidget(
        taggedLabel(split, "lblSeparatorText", tr("Separator barco&de:"), 30510, edtSeparatorText), 1, 0);
    splitGrid->addWidget(edtSeparatorText, 1, 1);
    splitGrid->addWidget(taggedLabel(split, "lblLabelPrefix", tr("&Label prefix:"), 30511, edtLabelPrefix), 2,
                         0);
    splitGrid->addWidget(edtLabelPrefix, 2, 1);
    splitGrid->addWidget(note(split, "lblLabelNote",
                              tr("A barcode on a document's first page starting with the prefix labels that "
                                 "document only. No prefix: no labels."),
                              30512),
                         3, 0, 1, 2);
    auto* targets = new QHBoxLayout;
    targets->addWidget(named(new QLabel(tr("A label sets the document's"), split), "lblLabelTarget", 30513));
    rbLabelName = named(new QRadioButton(tr("&name"), split), "rbLabelName", 30514);
    rbLabelKeywords = named(new QRadioButton(tr("&keywords"), split), "rbLabelKeywords", 30515);
    rbLabelFolder = named(new QRadioButton(tr("&folder"), split), "rbLabelFolder", 30516);
    // Each radio button switches off the others that share its parent widget. These three have
    // `split` as parent and the duplicate choices have `duplicates`, so they form two separate
    // groups with no QButtonGroup needed.
    for (QRadioButton* b : {rbLabelName, rbLabelKeywords, rbLabelFolder})
        targets->addWidget(b);
    targets->addStretch();
    splitGrid->addLayout(targets, 4, 0, 1, 2);

    auto* duplicates = named(new QGroupBox(tr("Files Already Stored"), this), "gbDuplicates", 30517);
    auto* dupLayout = new QVBoxLayout(duplicates);
    rbDuplicateShare =
        named(new QRadioButton(tr("S&hare: store as a new page of the stored document"), duplicates),
              "rbDuplicateShare", 30518);
    rbDuplicateWarn =
        named(new QRadioButton(tr("Share and &warn where it is"), duplicates), "rbDuplicateWarn", 30519);
    rbDuplicateRefuse =
        named(new QRadioButton(tr("&Refuse and name where it is"), duplicates), "rbDuplicateRefuse", 30520);
    for (QRadioButton* b : {rbDuplicateShare, rbDuplicateWarn, rbDuplicateRefuse})
        dupLayout->addWidget(b);
    dupLayout->addWidget(note(duplicates, "lblDuplicateNote",
                              tr("The content is never stored twice. A copy the user may not view is shared "
                                 "without a word."),
                              30521));

    for (QWidget* w : std::initializer_list<QWidget*>{cleaning, split, duplicates})
        layout->addWidget(w);
    layout->addStretch();

    // What only counts with its switch on is greyed without it; its value is kept all the same.
    connect(cbDropBlank, &QCheckBox::toggled, edtBlankThreshold, &QWidget::setEnabled);
    // The list's type is spelled out because it mixes line edits and radio buttons, so a plain
    // braced list could not deduce one element type.
    for (QWidget* w : std::initializer_list<QWidget*>{edtSeparatorText, edtLabelPrefix, rbLabelName,
                                                      rbLabelKeywords, rbLabelFolder})
        connect(cbSplit, &QCheckBox::toggled, w, &QWidget::setEnabled);
}

// A LabelTarget or DuplicatePolicy outside the listed cases leaves that group's radio buttons as
// they were.
void SetupCaptureTab::showOptions(const CaptureOptions& o) {
    cbDespeckle->setChecked(o.despeckle);
    cbDeskew->setChecked(o.deskew);
    cbTurnUpright->setChecked(o.turnUpright);
    cbDropBlank->setChecked(o.dropBlank);
    edtBlankThreshold->setText(blankThresholdText(o.blankThresholdPercent));
    cbSplit->setChecked(o.splitByBarcode);
    edtSeparatorText->setText(o.split.separatorText);
    edtLabelPrefix->setText(o.split.labelPrefix);
    switch (o.split.labelTarget) {
    case LabelTarget::Name:
        rbLabelName->setChecked(true);
        break;
    case LabelTarget::Keywords:
        rbLabelKeywords->setChecked(true);
        break;
    case LabelTarget::FolderPath:
        rbLabelFolder->setChecked(true);
        break;
    }
    switch (o.duplicates) {
    case DuplicatePolicy::Share:
        rbDuplicateShare->setChecked(true);
        break;
    case DuplicatePolicy::Warn:
        rbDuplicateWarn->setChecked(true);
        break;
    case DuplicatePolicy::Refuse:
        rbDuplicateRefuse->setChecked(true);
        break;
    }
    // The enabled state is set here as well as by the connections, because setChecked only emits
    // toggled when the state changes. A new page has its switches unchecked and its boxes enabled,
    // so showing dropBlank = false would emit nothing and leave the threshold box enabled.
    edtBlankThreshold->setEnabled(o.dropBlank);
    for (QWidget* w : std::initializer_list<QWidget*>{edtSeparatorText, edtLabelPrefix, rbLabelName,
                                                      rbLabelKeywords, rbLabelFolder})
        w->setEnabled(o.splitByBarcode);
}

// The threshold is tested first, so when both boxes are bad the threshold is the one reported and
// focused. A separator of only spaces counts as empty because it is trimmed. An empty label prefix
// is not a problem.
QLineEdit* SetupCaptureTab::problemBox() const {
    // Both boxes are checked whatever the switches say: what is kept is read again when one is
    // switched on, here or for a single run in the scan and Archive dialogs.
    if (!blankThreshold(edtBlankThreshold->text()))
        return edtBlankThreshold;
    if (edtSeparatorText->text().trimmed().isEmpty())
        return edtSeparatorText;
    return nullptr;
}

// Each box has its own message number. A box added to problemBox needs its number added here too,
// or it would come back as 0 and pass.
int SetupCaptureTab::problem() const {
    const QLineEdit* box = problemBox();
    return box == edtBlankThreshold ? 293 : box == edtSeparatorText ? 294 : 0;
}

// The box is enabled first because its switch may be off, and a disabled widget cannot take the
// focus. The text is selected so that the user's typing replaces it.
void SetupCaptureTab::focusProblem() {
    if (QLineEdit* box = problemBox()) {
        box->setEnabled(true);
        box->setFocus();
        box->selectAll();
    }
}

CaptureOptions SetupCaptureTab::chosenOptions() const {
    CaptureOptions o;
    o.despeckle = cbDespeckle->isChecked();
    o.deskew = cbDeskew->isChecked();
    o.turnUpright = cbTurnUpright->isChecked();
    o.dropBlank = cbDropBlank->isChecked();
    // Text that blankThreshold cannot read leaves the value that a default-built CaptureOptions
    // holds.
    o.blankThresholdPercent = blankThreshold(edtBlankThreshold->text()).value_or(o.blankThresholdPercent);
    o.splitByBarcode = cbSplit->isChecked();
    o.split.separatorText = edtSeparatorText->text().trimmed();
    o.split.labelPrefix = edtLabelPrefix->text().trimmed();
    // Name is the answer when neither of the other two buttons is checked, including when none of
    // the three is checked.
    o.split.labelTarget = rbLabelKeywords->isChecked() ? LabelTarget::Keywords
                          : rbLabelFolder->isChecked() ? LabelTarget::FolderPath
                                                       : LabelTarget::Name;
    // Warn is the answer whenever neither Share nor Refuse is checked.
    o.duplicates = rbDuplicateShare->isChecked()    ? DuplicatePolicy::Share
                   : rbDuplicateRefuse->isChecked() ? DuplicatePolicy::Refuse
                                                    : DuplicatePolicy::Warn;
    return o;
}

} // namespace orvo
