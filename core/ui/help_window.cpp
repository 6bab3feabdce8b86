/*
 * Finds and shows help pages. helpPageFor climbs from a window through the windows that own it and
 * asks helpPageForWindow for each one's bare class name, falling back to the contents page.
 * showHelpWindow keeps one QTextBrowser per top-level window, found again by its object name, and
 * loads "file" or "file#place" into it. HelpKey is an event filter that turns an unmodified F1 or
 * Help key press into a call of its opener with that window's page.
 */
#include "help_window.h"

#include "help_pages.h"
#include "message_catalog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

namespace orvo {

namespace {

// Drops any namespace qualifier: "orvo::TLogonDlg" gives "TLogonDlg". Without a colon, lastIndexOf
// returns -1 and mid(0) keeps the whole name.
QString classNameOf(const QWidget* w) {
    const QString name = QString::fromLatin1(w->metaObject()->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

} // namespace

QString helpPageFor(const QWidget* window) {
    const bool second = secondLanguageActive();
    // Each step goes to the window of the current window's parent widget, so the window a dialog
    // was opened from is tried next. The loop ends at a window without a parent.
    for (const QWidget* w = window ? window->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (const QString page = helpPageForWindow(classNameOf(w), second); !page.isEmpty())
            return page;
    // Reached when no window in the chain has a page of its own, or when window is null.
    return helpContentsFile(second);
}

QTextBrowser* showHelpWindow(QWidget* from, const QString& page) {
    QWidget* owner = from ? from->window() : nullptr;
    // Only direct children are searched, so a help window that belongs to a child dialog is not
    // reused for its owner.
    auto* help = owner ? owner->findChild<QTextBrowser*>("HelpWindow", Qt::FindDirectChildrenOnly) : nullptr;
    if (!help) {
        help = new QTextBrowser(owner);
        help->setObjectName("HelpWindow");
        help->setWindowFlag(Qt::Window);
        // A help window with an owner is only hidden on close and lives as long as its owner. One
        // without an owner is deleted when closed.
        help->setAttribute(Qt::WA_DeleteOnClose, !owner);
        help->resize(680, 580);
        QObject::connect(help, &QTextBrowser::sourceChanged, help,
                         [help] { help->setWindowTitle(help->documentTitle()); });
    }
    // For "logon.htm#pass", the file is "logon.htm" and "pass" becomes the URL fragment. A page
    // without '#' is used whole.
    const qsizetype hash = page.indexOf(u'#');
    QUrl url = QUrl::fromLocalFile(hash < 0 ? page : page.left(hash));
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    help->setSource(url);
    // The title is set from the loaded document here as well, not only through sourceChanged.
    help->setWindowTitle(help->documentTitle());
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

HelpKey::HelpKey(QObject* parent, Opener open) : QObject(parent), m_open(std::move(open)) {}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the bare key counts, so Shift+F1 and other combinations still reach the widget.
        if ((key->key() == Qt::Key_F1 || key->key() == Qt::Key_Help) && key->modifiers() == Qt::NoModifier) {
            auto* window = static_cast<QWidget*>(watched)->window();
            m_open(window, helpPageFor(window));
            // Returning true consumes the key, so the watched widget never receives it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvo
