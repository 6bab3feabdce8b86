/*
 * Provides the dialog that edits one annotation mark, plus helpers that pick a picture file and
 * load it for a mark. The constructor builds only the rows that markProperties allows for the
 * mark's type, and keeps a working copy in m_mark. Colour, fill and picture choices change that
 * copy at once. Width, font, size, the Filled box, text and transparency stay in their widgets
 * until mark() merges them in. Rows that are not built leave their pointers null, and the setters
 * and mark() skip them.
 */
#include "mark_properties_dlg.h"

#include "annotation_format.h"
#include "form_helpers.h"
#include "mark_picture.h"
#include "mark_properties.h"
#include "message_box.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvo {

// An empty file name means the user cancelled, which gives nullopt.
std::optional<QString> choosePictureFile(QWidget* parent) {
    const QString file = QFileDialog::getOpenFileName(
        parent, TMarkPropDlg::tr("Picture"), QString(),
        TMarkPropDlg::tr("Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff)"));
    return file.isEmpty() ? std::nullopt : std::optional(file);
}

// Returns an empty array when the file cannot be turned into a picture, after warning with
// catalogue message 35 and the error text; callers treat empty as failure.
QByteArray pictureForMark(QWidget* parent, const QString& file) {
    QString error;
    const QByteArray png = annotations::pictureFromFile(file, &error);
    if (png.isEmpty())
        catalogDetailBox(parent, 35, file + QStringLiteral(": ") + error, QMessageBox::Warning);
    return png;
}

TMarkPropDlg::TMarkPropDlg(const AnnotationMark& mark, QWidget* parent) : QDialog(parent), m_mark(mark) {
    setObjectName("TMarkPropDlg");
    setTag(this, 30623);
    setWindowTitle(tr("Mark Properties"));
    // askColour and askPictureFile are plain members set here, so assigning them afterwards
    // changes which dialogs the buttons use.
    askColour = [](QWidget* parent, const QColor& colour, bool withAlpha) {
        return QColorDialog::getColor(colour, parent, QString(),
                                      withAlpha ? QColorDialog::ShowAlphaChannel
                                                : QColorDialog::ColorDialogOptions());
    };
    askPictureFile = choosePictureFile;

    const MarkProperties properties = markProperties(mark.type);
    auto* form = new QFormLayout;
    if (properties & MarkProperty::Colour) {
        btnColour = button("btnColour", tr("&Colour ..."), 30624);
        showSwatch(btnColour, mark.pen);
        connect(btnColour, &QPushButton::clicked, this, [this] {
            const QColor chosen = askColour(this, m_mark.pen, false);
            if (chosen.isValid())
                setPenColour(chosen);
        });
        form->addRow(btnColour);
    }
    if (properties & MarkProperty::Width) {
        edtWidth = new QDoubleSpinBox(this);
        edtWidth->setObjectName("edtWidth");
        edtWidth->setRange(0, annotations::kMaxPenWidth);
        edtWidth->setDecimals(2);
        edtWidth->setValue(mark.penWidth);
        // The value is read back after the spin box clamps and rounds it to two decimals. mark()
        // then keeps the mark's own width unless the user edits it, so a width of 1.234 shown as
        // 1.23 stays 1.234.
        m_shownWidth = edtWidth->value();
        form->addRow(taggedLabel(this, "lblWidth", tr("Line &width (pixels):"), 30625, edtWidth), edtWidth);
    }
    if (properties & MarkProperty::Font) {
        cbFont = new QFontComboBox(this);
        cbFont->setObjectName("cbFont");
        // The font is set before the signal is connected, so this initial choice does not mark the
        // font as chosen.
        cbFont->setCurrentFont(QFont(markFontFamily(mark)));
        connect(cbFont, &QFontComboBox::currentFontChanged, this, [this] { m_fontChosen = true; });
        form->addRow(taggedLabel(this, "lblFont", tr("&Font:"), 30626, cbFont), cbFont);
        edtFontSize = new QDoubleSpinBox(this);
        edtFontSize->setObjectName("edtFontSize");
        edtFontSize->setRange(annotations::kMinFontSize, annotations::kMaxFontSize);
        edtFontSize->setDecimals(2);
        edtFontSize->setValue(mark.fontSize);
        // Same comparison as for the width, so an unedited font size is kept exactly.
        m_shownFontSize = edtFontSize->value();
        form->addRow(taggedLabel(this, "lblFontSize", tr("Font si&ze (pixels):"), 30627, edtFontSize),
                     edtFontSize);
    }
    if (properties & MarkProperty::Fill) {
        btnFill = button("btnFill", tr("Fi&ll colour ..."), 30629);
        showSwatch(btnFill, markFill(mark));
        connect(btnFill, &QPushButton::clicked, this, [this, properties] {
            // A mark without a fill opens the colour dialog at its outline colour.
            const QColor shown = markFill(m_mark);
            const QColor chosen = askColour(this, shown.isValid() ? shown : m_mark.pen,
                                            bool(properties & MarkProperty::FillAlpha));
            if (chosen.isValid())
                setFillColour(chosen);
        });
        if (properties & MarkProperty::FillNone) {
            cbFilled = tagged(new QCheckBox(tr("F&illed"), this), 30628);
            cbFilled->setObjectName("cbFilled");
            // The fill button is usable only while the mark has a fill.
            cbFilled->setChecked(mark.fill.isValid());
            btnFill->setEnabled(mark.fill.isValid());
            connect(cbFilled, &QCheckBox::toggled, this, [this](bool on) {
                btnFill->setEnabled(on);
                // A shape filled for the first time takes its outline's colour, half see-through.
                if (on && !m_mark.fill.isValid()) {
                    // With a red outline the new fill is red at alpha 128; with no valid outline
                    // it is black at alpha 128.
                    QColor colour = m_mark.pen.isValid() ? m_mark.pen : QColor(Qt::black);
                    colour.setAlpha(128);
                    setFillColour(colour);
                }
            });
            form->addRow(cbFilled, btnFill);
        } else {
            form->addRow(btnFill);
        }
    }
    if (properties & MarkProperty::Text) {
        edtText = new QPlainTextEdit(mark.text, this);
        edtText->setObjectName("edtText");
        edtText->setTabChangesFocus(true);
        form->addRow(taggedLabel(this, "lblText", tr("&Text:"), 30630, edtText), edtText);
    }
    if (properties & MarkProperty::Picture) {
        btnPicture = button("btnPicture", tr("&Picture ..."), 30631);
        connect(btnPicture, &QPushButton::clicked, this, [this] {
            // A cancelled file choice leaves the mark as it was.
            if (const std::optional<QString> file = askPictureFile(this))
                setPictureFile(*file);
        });
        form->addRow(btnPicture);
        cbTransparent = tagged(new QCheckBox(tr("&White lets the image show through"), this), 30632);
        cbTransparent->setObjectName("cbTransparent");
        cbTransparent->setChecked(mark.transparent);
        form->addRow(cbTransparent);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = button("btnOK", tr("OK"), 30633);
    ok->setDefault(true);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(button("btnCancel", tr("Cancel"), 30634), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QPushButton* TMarkPropDlg::button(const char* name, const QString& text, int tag) {
    auto* b = tagged(new QPushButton(text, this), tag);
    b->setObjectName(QLatin1String(name));
    // Only OK is the default button, so Enter does not press whichever button has focus.
    b->setAutoDefault(false);
    return b;
}

// An invalid colour gives an empty transparent swatch; a valid one is filled and outlined in the
// window text colour.
void TMarkPropDlg::showSwatch(QPushButton* button, const QColor& colour) {
    QPixmap swatch(24, 16);
    swatch.fill(Qt::transparent);
    if (colour.isValid()) {
        QPainter p(&swatch);
        p.fillRect(swatch.rect(), colour);
        p.setPen(palette().color(QPalette::WindowText));
        // Shrinking the rectangle by one pixel keeps the right and bottom edges of the outline
        // inside the pixmap.
        p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

// Ignores an invalid colour (the colour dialog was cancelled) and does nothing when the mark type
// has no colour row.
void TMarkPropDlg::setPenColour(const QColor& colour) {
    if (!btnColour || !colour.isValid())
        return;
    m_mark.pen = colour;
    showSwatch(btnColour, colour);
}

void TMarkPropDlg::setFillColour(const QColor& colour) {
    if (!btnFill || !colour.isValid())
        return;
    // The fill goes through withChange, and the swatch shows markFill of the result rather than
    // the chosen colour itself.
    MarkChange change;
    change.fill = colour;
    m_mark = withChange(m_mark, change);
    // Ticking Filled stops mark() from dropping the fill just chosen.
    if (cbFilled)
        cbFilled->setChecked(true);
    showSwatch(btnFill, markFill(m_mark));
}

// Returns false and leaves the mark unchanged when there is no picture row or the file could not
// be loaded.
bool TMarkPropDlg::setPictureFile(const QString& path) {
    if (!btnPicture)
        return false;
    const QByteArray png = pictureForMark(this, path);
    if (png.isEmpty())
        return false;
    MarkChange change;
    change.picture = png;
    m_mark = withChange(m_mark, change);
    return true;
}

// Starts from the working copy and adds the widget values. Width, font and size count only when
// changed from what was shown.
AnnotationMark TMarkPropDlg::mark() const {
    AnnotationMark m = m_mark;
    if (edtWidth && edtWidth->value() != m_shownWidth)
        m.penWidth = edtWidth->value();
    if (cbFont && m_fontChosen)
        m.fontFamily = cbFont->currentFont().family();
    if (edtFontSize && edtFontSize->value() != m_shownFontSize)
        m.fontSize = edtFontSize->value();
    // An unticked Filled box drops the fill even if a fill colour was chosen earlier.
    if (cbFilled && !cbFilled->isChecked())
        m.fill = QColor();
    if (edtText)
        m.text = edtText->toPlainText();
    if (cbTransparent)
        m.transparent = cbTransparent->isChecked();
    return m;
}

} // namespace orvo
