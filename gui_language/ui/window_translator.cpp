/*
 * Translates tagged top-level windows through XltGUI2 when they are shown or all at once, and
 * records on each window, in a property, whether it was last put into the second language.
 */
#include "window_translator.h"

#include "gui_walk.h"
#include "message_catalog.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace orvo {

namespace {
// Read by the event filter so that, in the first language, only windows already put into the
// second language are translated back; translateWindow writes it on every call.
constexpr const char* kTranslated = "orvoTranslated";
}

WindowTranslator::WindowTranslator(QObject* parent) : QObject(parent) {}

bool WindowTranslator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const bool second = secondLanguageActive();
        // Pop-up menus are translated with the window that owns their actions.
        if (w->isWindow() && !qobject_cast<QMenu*>(w) && isTranslatedTag(tagOf(w)) &&
            (second || w->property(kTranslated).toBool()))
            translateWindow(w, second);
    }
    return QObject::eventFilter(watched, event);
}

void translateWindow(QWidget* window, bool secondLanguage) {
    // Designed texts are restored only on the way back to the first language; in the second
    // language XltGUI2 keeps the texts shown before.
    XltGUI2(window, GuiTexts::installed(), LanguageSections::of(secondLanguage), !secondLanguage);
    window->setProperty(kTranslated, secondLanguage);
}

void translateAllWindows(bool secondLanguage) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!qobject_cast<QMenu*>(w) && isTranslatedTag(tagOf(w)))
            translateWindow(w, secondLanguage);
}

} // namespace orvo
