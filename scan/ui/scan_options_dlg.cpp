/*
 * Presents the open scanner's options as editable controls, built from the session's descriptors
 * inside a scroll area that is rebuilt whole whenever the scanner's view of its options may have
 * changed. buildOptions walks the descriptor list, starting a titled group at each group entry and
 * asking editorFor for one control per shown option. Each control's signal sends its new value to
 * apply, which writes it through the session at once and triggers a rebuild on refusal, rounding
 * or a reported reload. Since values reach the scanner as they are edited, Cancel does not undo
 * them; Scan accepts the dialog.
 */
#include "scan_options_dlg.h"

#include "form_helpers.h"
#include "message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

namespace orvo {

namespace {

// Units not listed here get no suffix.
QString unitSuffix(ScanOption::Unit unit) {
    switch (unit) {
    case ScanOption::Pixel:
        return QStringLiteral(" px");
    case ScanOption::Bit:
        return QStringLiteral(" bit");
    case ScanOption::Millimetre:
        return QStringLiteral(" mm");
    case ScanOption::Dpi:
        return QStringLiteral(" dpi");
    case ScanOption::Percent:
        return QStringLiteral(" %");
    case ScanOption::Microsecond:
        return QStringLiteral(" µs");
    default:
        return QString();
    }
}

// Fixed values show two decimals and others a rounded integer, e.g. 25.4 in millimetres gives
// 25.40 mm and 300 in dpi gives 300 dpi.
QString numberText(const ScanOption& o, double v) {
    return (o.type == ScanOption::Fixed ? QString::number(v, 'f', 2) : QString::number(qRound(v))) +
           unitSuffix(o.unit);
}

// Arrays (gamma tables and the like) are left to the scanner's defaults; options without a name
// are not meant for the user.
bool shown(const ScanOption& o, bool advanced) {
    // The advanced flag only widens the set; inactive or unnamed options stay hidden either way.
    return o.active && !o.name.isEmpty() && o.count == 1 && (advanced || !o.advanced);
}

} // namespace

TScanOptionsDlg::TScanOptionsDlg(SaneSession& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName("TScanOptionsDlg");
    setWindowTitle(tr("Scanner Settings"));
    setTag(this, 12100);
    m_area = new QScrollArea(this);
    m_area->setWidgetResizable(true);
    cbAdvanced = new QCheckBox(tr("Show &advanced settings"), this);
    cbAdvanced->setObjectName("cbAdvanced");
    setTag(cbAdvanced, 12101);
    btnStart = new QPushButton(tr("&Scan"), this);
    btnStart->setObjectName("btnStart");
    setTag(btnStart, 12102);
    btnStart->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    setTag(btnCancel, 12103);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnStart, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_area, 1);
    layout->addWidget(cbAdvanced);
    layout->addWidget(buttons);
    // The caller treats anything but Accepted as abandoning the scan.
    connect(btnStart, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbAdvanced, &QCheckBox::toggled, this, &TScanOptionsDlg::buildOptions);
    buildOptions();
    resize(480, 560);
}

// Builds the editors afresh from the scanner's current descriptors. Called again whenever the
// scanner reports that a change affected other options; the old editors are deleted later, since
// this may run inside one of their signals.
void TScanOptionsDlg::buildOptions() {
    // The scroll position is kept across the rebuild, so a change does not jump the view back to
    // the top.
    const int scrolled = m_area->verticalScrollBar()->value();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* form = new QFormLayout;
    column->addLayout(form);
    QGroupBox* group = nullptr;
    int inGroup = 0;
    // A group whose options were all filtered out is hidden rather than left as an empty box.
    auto closeGroup = [&] {
        if (group && inGroup == 0)
            group->hide();
    };
    // Options before the first group entry go into the top-level form on content.
    for (const ScanOption& o : m_session.options()) {
        if (o.type == ScanOption::Group) {
            closeGroup();
            group = new QGroupBox(o.title, content);
            column->addWidget(group);
            // Later options go into this group's own form until the next group entry.
            form = new QFormLayout(group);
            inGroup = 0;
            continue;
        }
        if (!shown(o, cbAdvanced->isChecked()))
            continue;
        QWidget* parent = group ? static_cast<QWidget*>(group) : content;
        QWidget* editor = editorFor(o, parent);
        editor->setObjectName(QStringLiteral("opt_") + o.name);
        editor->setToolTip(o.description);
        editor->setEnabled(o.settable);
        // Checkboxes and buttons show their title themselves, so their rows have no label.
        if (o.type == ScanOption::Bool || o.type == ScanOption::Button)
            form->addRow(editor);
        else
            form->addRow(o.title + QLatin1Char(':'), editor);
        ++inGroup;
    }
    closeGroup();
    column->addStretch(1);
    if (QWidget* old = m_area->takeWidget())
        old->deleteLater();
    m_area->setWidget(content);
    m_area->verticalScrollBar()->setValue(scrolled);
}

QWidget* TScanOptionsDlg::editorFor(const ScanOption& o, QWidget* parent) {
    switch (o.type) {
    case ScanOption::Bool: {
        auto* box = new QCheckBox(o.title, parent);
        box->setChecked(o.value.toBool());
        // Each lambda holds a copy of the descriptor from this build; a rebuild makes new editors
        // with fresh copies.
        connect(box, &QCheckBox::toggled, this, [this, o](bool on) { apply(o, on); });
        return box;
    }
    case ScanOption::Button: {
        auto* button = new QPushButton(o.title, parent);
        connect(button, &QPushButton::clicked, this, [this, o] { apply(o, QVariant()); });
        return button;
    }
    case ScanOption::String:
        if (o.constraint != ScanOption::StringList) {
            auto* edit = new QLineEdit(o.value.toString(), parent);
            // Applied only when the text differs from the value at build time, so leaving the
            // field unchanged sends nothing.
            connect(edit, &QLineEdit::editingFinished, this, [this, o, edit] {
                if (edit->text() != o.value.toString())
                    apply(o, edit->text());
            });
            return edit;
        }
        // A string with a list of allowed values falls through to the combo box below.
        [[fallthrough]];
    default:
        break;
    }
    if (o.constraint == ScanOption::StringList || o.constraint == ScanOption::WordList) {
        auto* combo = new QComboBox(parent);
        if (o.constraint == ScanOption::StringList) {
            combo->addItems(o.strings);
            // A value missing from the list gives index -1, an empty selection.
            combo->setCurrentIndex(int(o.strings.indexOf(o.value.toString())));
        } else {
            for (double w : o.words)
                combo->addItem(numberText(o, w), w);
            combo->setCurrentIndex(combo->findData(o.value.toDouble()));
        }
        // Connected after the current index is set, so filling the combo sends nothing; the i >= 0
        // check skips a cleared selection.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, o, combo](int i) {
            if (i >= 0)
                apply(o, o.constraint == ScanOption::StringList ? QVariant(combo->itemText(i))
                                                                : combo->itemData(i));
        });
        return combo;
    }
    const bool ranged = o.constraint == ScanOption::Range;
    if (o.type == ScanOption::Fixed) {
        auto* spin = new QDoubleSpinBox(parent);
        spin->setDecimals(2);
        // Without a range, the limits match the integral range of SANE's fixed-point values.
        spin->setRange(ranged ? o.min : -32768.0, ranged ? o.max : 32767.0);
        // A step of 0 counts as none, and 1 is used instead; e.g. a range of 50 to 600 with step 0
        // moves by 1.
        spin->setSingleStep(ranged && o.step > 0 ? o.step : 1.0);
        spin->setSuffix(unitSuffix(o.unit));
        spin->setValue(o.value.toDouble());
        // Without keyboard tracking a typed value is applied once editing ends, not at every
        // keystroke.
        spin->setKeyboardTracking(false);
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, o](double v) { apply(o, v); });
        return spin;
    }
    auto* spin = new QSpinBox(parent);
    // The range bounds are truncated to int.
    spin->setRange(ranged ? int(o.min) : INT_MIN, ranged ? int(o.max) : INT_MAX);
    spin->setSingleStep(ranged && o.step > 0 ? int(o.step) : 1);
    spin->setSuffix(unitSuffix(o.unit));
    spin->setValue(o.value.toInt());
    spin->setKeyboardTracking(false);
    connect(spin, &QSpinBox::valueChanged, this, [this, o](int v) { apply(o, v); });
    return spin;
}

void TScanOptionsDlg::apply(const ScanOption& o, const QVariant& value) {
    // The value goes to the scanner at once; the result says whether it was taken, rounded or
    // changed other options.
    const OptionChange change = m_session.setOption(o.index, value);
    if (!change.ok)
        catalogDetailBox(this, 136, o.title + QStringLiteral(": ") + change.error, QMessageBox::Warning);
    // A refused or rounded value, or one that changed other options, is shown as the scanner has it.
    if (!change.ok || change.reload || change.inexact)
        buildOptions();
}

} // namespace orvo
