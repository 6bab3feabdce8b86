#include "form_helpers.h"

#include "theme_icons.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

namespace orvo {

namespace {
// A button that shows only an icon is named by its hint: a screen reader reads the name, not the
// tool tip. The name follows the hint when the hint changes (the language switch).
class IconButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTipChange)
            setAccessibleName(toolTip());
        return QToolButton::event(event);
    }
};
} // namespace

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
    auto* b = tagged(new IconButton(parent), tag);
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
