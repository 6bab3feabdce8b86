#pragma once

#include <QMessageBox>

class QWidget;

namespace orvo {

// A box with a text of the program's resource catalog, the caption "ORVO" and right-to-left
// reading while the second language is active. Returns the button pressed.
int OrvoMessageBox(QWidget* parent, int resourceNumber, QMessageBox::Icon icon,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);
// The same box with a text of the message catalog ("ORVO_MSG.INI").
int catalogMessageBox(QWidget* parent, int catalogNumber, QMessageBox::Icon icon = QMessageBox::NoIcon,
                      QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                      QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// The same box with a fixed text: the administration programs speak English only, and so do the
// questions the catalog has no text for, which may name what they concern (a file, a page).
int textMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// A catalog text followed by the particulars of the case (a file and what is wrong with it).
int catalogDetailBox(QWidget* parent, int catalogNumber, const QString& detail, QMessageBox::Icon icon,
                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace orvo
