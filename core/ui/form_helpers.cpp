#include "form_helpers.h"

#include "theme_icons.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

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

QToolButton* iconButton(QWidget* parent, const QString& name, const char* icon, const QString& hint,
                        int tag) {
    auto* b = tagged(new QToolButton(parent), tag);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(themeIcon(icon, hint));
    b->setAutoRaise(true);
    return b;
}

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace orvo
