#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace orvo {

// "Users": one receiver from the list "To" and any number of CC users checked in the list "CC".
// The choices stay while the dialog lives, so choosing again shows them.
class TUsersDlg : public QDialog {
    Q_OBJECT
public:
    TUsersDlg(const QStringList& users, QWidget* parent = nullptr);

    // The user selected in "To"; empty when none is.
    QString receiver() const;
    // The checked users of "CC", in list order.
    QStringList copies() const;

private:
    QListWidget* lbTo;
    QListWidget* clbCC;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace orvo
