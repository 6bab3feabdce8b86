/*
 * Shows the program's message boxes. All four public functions end in showBox and differ only in
 * where the text comes from: the resource strings, the message catalog, a fixed text, or a catalog
 * text followed by details. showBox runs a modal box captioned "ORVO" and returns the button
 * pressed.
 */
#include "message_box.h"

#include "message_catalog.h"

#include <QApplication>

namespace orvo {

namespace {
int showBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    // Without a parent, the active window becomes the parent, so the box stays over whatever
    // window the user is working in.
    QMessageBox box(icon, QStringLiteral("ORVO"), text, buttons,
                    parent ? parent : QApplication::activeWindow());
    // With NoButton, Qt chooses the default button itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Texts of the second language read right to left, also when the windows are not mirrored.
    if (secondLanguageActive())
        box.setLayoutDirection(Qt::RightToLeft);
    // exec blocks until the box closes and returns the pressed StandardButton as an int.
    return box.exec();
}
} // namespace

int OrvoMessageBox(QWidget* parent, int resourceNumber, QMessageBox::Icon icon,
                   QMessageBox::StandardButtons buttons) {
    return showBox(parent, resourceString(resourceNumber), icon, buttons, QMessageBox::NoButton);
}

int catalogMessageBox(QWidget* parent, int catalogNumber, QMessageBox::Icon icon,
                      QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    return showBox(parent, GetResString(catalogNumber), icon, buttons, defaultButton);
}

int textMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    return showBox(parent, text, icon, buttons, defaultButton);
}

int catalogDetailBox(QWidget* parent, int catalogNumber, const QString& detail, QMessageBox::Icon icon,
                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    // The catalog text, a blank line, then the details.
    return showBox(parent, GetResString(catalogNumber) + QStringLiteral("\n\n") + detail, icon, buttons,
                   defaultButton);
}

} // namespace orvo
