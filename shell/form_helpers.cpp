/*
 * Small widget helpers: a dynamic "tag" property, labels that are named, tagged and bound to a
 * buddy, and a wait cursor that stays set until the WaitCursor is destroyed.
 */
#include "form_helpers.h"

#include <QApplication>
#include <QLabel>

namespace orvo {

void setTag(QObject* object, int tag) {
    object->setProperty("tag", tag);
}

QLabel* taggedLabel(QWidget* parent, const char* name, const QString& text, int tag, QWidget* buddy) {
    auto* label = tagged(new QLabel(text, parent), tag);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace orvo
