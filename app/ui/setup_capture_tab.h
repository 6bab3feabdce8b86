#pragma once

#include "capture_options.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace orvo {

// The capture defaults of the set-up dialog: how scanned and imported pages are cleaned, how
// batches are split at separator sheets and labelled, and what becomes of a file already stored.
// The scan and Archive dialogs start from them and the command-line import reads them.
class SetupCaptureTab : public QWidget {
    Q_OBJECT
public:
    explicit SetupCaptureTab(QWidget* parent = nullptr);

    void showOptions(const CaptureOptions& options);
    // The number of the catalog message that says what a box holds that cannot be kept; 0 when
    // every box can be kept.
    int problem() const;
    // Puts the focus into the box problem() speaks of, open for typing.
    void focusProblem();
    // The options the controls describe, once problem() finds nothing.
    CaptureOptions chosenOptions() const;

private:
    QLineEdit* problemBox() const;

    QCheckBox *cbDespeckle, *cbDeskew, *cbTurnUpright, *cbDropBlank, *cbSplit;
    QLineEdit *edtBlankThreshold, *edtSeparatorText, *edtLabelPrefix;
    QRadioButton *rbLabelName, *rbLabelKeywords, *rbLabelFolder;
    QRadioButton *rbDuplicateShare, *rbDuplicateWarn, *rbDuplicateRefuse;
};

} // namespace orvo
