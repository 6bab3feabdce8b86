/*
 * Shows modal message boxes titled ORVO, taking the text by number from either of two string
 * sources and mirroring the layout in the second language.
 */
#include "message_box.h"

#include "message_catalog.h"

#include <QApplication>

namespace orvo {

namespace {
int showBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons) {
    // Without a parent, the box is attached to the active window; exec returns the standard button
    // that was clicked.
    QMessageBox box(icon, QStringLiteral("ORVO"), text, buttons,
                    parent ? parent : QApplication::activeWindow());
    if (secondLanguageActive())
        box.setLayoutDirection(Qt::RightToLeft);
    return box.exec();
}
} // namespace

int OrvoMessageBox(QWidget* parent, int resourceNumber, QMessageBox::Icon icon,
                   QMessageBox::StandardButtons buttons) {
    return showBox(parent, resourceString(resourceNumber), icon, buttons);
}

int catalogMessageBox(QWidget* parent, int catalogNumber, QMessageBox::Icon icon,
                      QMessageBox::StandardButtons buttons) {
    return showBox(parent, GetResString(catalogNumber), icon, buttons);
}

} // namespace orvo
