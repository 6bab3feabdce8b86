#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTabBar>
#include <QWidget>

namespace orvo::test {

namespace detail {

// A name for an object that stays the same between two windows built alike: the object names
// (or class names) and the index among siblings of the same class, from the window down.
inline QString objectPath(const QObject* o, const QObject* top) {
    QStringList parts;
    for (; o && o != top; o = o->parent()) {
        int index = 0;
        if (const QObject* p = o->parent())
            for (const QObject* sibling : p->children()) {
                if (sibling == o)
                    break;
                if (sibling->metaObject() == o->metaObject() && sibling->objectName() == o->objectName())
                    ++index;
            }
        const QString name = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                       : o->objectName();
        parts.prepend(QStringLiteral("%1[%2]").arg(name).arg(index));
    }
    return parts.join(u'/');
}

} // namespace detail

// Every text a window shows or speaks: titles, captions, tool tips, accessible names, place-holder
// texts, tab titles, column headers, dock titles, combo box entries, and the texts and tips of
// actions and menus; keyed by where it sits. Two windows built alike and in the same language
// give the same map.
inline QMap<QString, QString> widgetTexts(QWidget* window) {
    QMap<QString, QString> texts;
    const auto put = [&](const QObject* o, const char* what, const QString& text) {
        if (!text.isEmpty())
            texts.insert(detail::objectPath(o, window) + u':' + QLatin1String(what), text);
    };
    QList<QObject*> objects{window};
    objects += window->findChildren<QObject*>();
    for (QObject* o : objects) {
        if (auto* a = qobject_cast<QAction*>(o)) {
            put(a, "text", a->text());
            put(a, "tip", a->toolTip());
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (w->isWindow())
            put(w, "title", w->windowTitle());
        put(w, "tip", w->toolTip());
        put(w, "accessible", w->accessibleName());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            put(w, "text", b->text());
        else if (auto* l = qobject_cast<QLabel*>(w))
            put(w, "text", l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            put(w, "text", g->title());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            put(w, "placeholder", e->placeholderText());
        else if (auto* d = qobject_cast<QDockWidget*>(w))
            put(w, "title", d->windowTitle());
        else if (auto* m = qobject_cast<QMenu*>(w))
            put(w, "title", m->title());
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                texts.insert(detail::objectPath(c, window) + QStringLiteral(":item%1").arg(i), c->itemText(i));
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) {
                put(w, qPrintable(QStringLiteral("tab%1").arg(i)), tabs->tabText(i));
                put(w, qPrintable(QStringLiteral("tabtip%1").arg(i)), tabs->tabToolTip(i));
            }
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && !qobject_cast<QHeaderView*>(w) && v->model())
            for (int i = 0; i < v->model()->columnCount(); ++i)
                put(w, qPrintable(QStringLiteral("column%1").arg(i)),
                    v->model()->headerData(i, Qt::Horizontal).toString());
    }
    return texts;
}

// The entries of two walks that differ, one line each, for a failure message.
inline QStringList textDifferences(const QMap<QString, QString>& expected, const QMap<QString, QString>& actual) {
    QStringList lines;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (actual.value(it.key()) != it.value())
            lines << it.key() + QStringLiteral(": \"%1\" became \"%2\"").arg(it.value(), actual.value(it.key()));
    for (auto it = actual.begin(); it != actual.end(); ++it)
        if (!expected.contains(it.key()))
            lines << it.key() + QStringLiteral(": new \"%1\"").arg(it.value());
    return lines;
}

} // namespace orvo::test
