#pragma once

#include "annotation_mark.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QFontComboBox;
class QPlainTextEdit;
class QPushButton;

namespace orvo {

// Asks the user for a picture file for a picture mark; nothing when none was chosen.
std::optional<QString> choosePictureFile(QWidget* parent);
// The picture of a file for a picture mark, as PNG; empty after telling the user why it cannot be
// taken (message 35).
QByteArray pictureForMark(QWidget* parent, const QString& file);

// The properties of one mark: its colour, line width, font, fill and text, or its picture, as
// far as its kind has them. The dialog edits a copy; the caller makes the change as one edit.
class TMarkPropDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMarkPropDlg(const AnnotationMark& mark, QWidget* parent = nullptr);

    // The mark as the dialog shows it now.
    AnnotationMark mark() const;

    // What the buttons set once the user chose (tests call them without the choosers).
    void setPenColour(const QColor& colour);
    void setFillColour(const QColor& colour);
    // Takes the picture of an image file; one that cannot be read is refused with message 35.
    bool setPictureFile(const QString& path);

    // The choosers behind the buttons; tests set them to answer without a window.
    std::function<QColor(QWidget*, const QColor&, bool withAlpha)> askColour;
    std::function<std::optional<QString>(QWidget*)> askPictureFile;

private:
    QPushButton* button(const char* name, const QString& text, int tag);
    void showSwatch(QPushButton* button, const QColor& colour);

    AnnotationMark m_mark;
    QPushButton* btnColour = nullptr;
    QDoubleSpinBox* edtWidth = nullptr;
    QFontComboBox* cbFont = nullptr;
    QDoubleSpinBox* edtFontSize = nullptr;
    QCheckBox* cbFilled = nullptr;
    QPushButton* btnFill = nullptr;
    QPlainTextEdit* edtText = nullptr;
    QPushButton* btnPicture = nullptr;
    QCheckBox* cbTransparent = nullptr;
    bool m_fontChosen = false; // the face is the mark's until the user picks one
    // The values the spin boxes showed at first: a value they round (a width of 2.125) stays as
    // the mark has it unless the user changes it.
    double m_shownWidth = 0, m_shownFontSize = 0;
};

} // namespace orvo
