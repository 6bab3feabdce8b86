/*
 * Translates a window by visiting the window and every descendant object, reading each one's
 * integer "tag" property and looking up its caption and hint in the chosen language sections. Item
 * views get their column titles from a title list; every other element is read and written through
 * a TextAccess chosen by its kind. Before its first replacement a shown text is saved in a dynamic
 * property. The restore pass gives that text back and clears the property, then applies whatever
 * the given sections hold. collectGuiRows walks the same objects to build the rows DumpGUI stores.
 */
#include "gui_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>

namespace orvo {

namespace {

// Dynamic property names under which the text shown before translation is saved.
constexpr const char* kDesignedCaption = "orvoDesignedCaption";
constexpr const char* kDesignedHint = "orvoDesignedHint";

// The tab widget whose page this widget is, if it is one.
QTabWidget* tabWidgetOf(QWidget* page) {
    // A tab widget keeps its pages in an internal stacked widget, so a page's parent is the stack,
    // and the stack's parent is the tab widget.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

bool isItemView(QObject* o) {
    // A header view is itself an item view; it is left out so that only real views are treated as
    // grids.
    return qobject_cast<QAbstractItemView*>(o) && !qobject_cast<QHeaderView*>(o);
}

// Caption and hint of an element that has them, read and written the same way for every kind.
struct TextAccess {
    std::function<QString()> caption;
    std::function<void(const QString&)> setCaption;
    std::function<QString()> hint;
    std::function<void(const QString&)> setHint;
};

std::optional<TextAccess> textAccess(QObject* o) {
    // Actions are checked first because a QAction is not a widget.
    if (auto* a = qobject_cast<QAction*>(o))
        return TextAccess{[a] { return a->text(); }, [a](const QString& t) { a->setText(t); },
                          [a] { return a->toolTip(); }, [a](const QString& t) { a->setToolTip(t); }};
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return std::nullopt;
    const auto hint = [w] { return w->toolTip(); };
    const auto setHint = [w](const QString& t) { w->setToolTip(t); };
    // A top-level widget of any kind is captioned by its window title, so this test comes before
    // the kind tests.
    if (w->isWindow())
        return TextAccess{[w] { return w->windowTitle(); }, [w](const QString& t) { w->setWindowTitle(t); },
                          hint, setHint};
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return TextAccess{[b] { return b->text(); }, [b](const QString& t) { b->setText(t); }, hint, setHint};
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return TextAccess{[g] { return g->title(); }, [g](const QString& t) { g->setTitle(t); }, hint,
                          setHint};
    if (auto* l = qobject_cast<QLabel*>(w))
        return TextAccess{[l] { return l->text(); }, [l](const QString& t) { l->setText(t); }, hint, setHint};
    // The lambdas look up the page's index on each call, so they still find it after the tabs are
    // reordered.
    if (QTabWidget* tabs = tabWidgetOf(w))
        return TextAccess{[tabs, w] { return tabs->tabText(tabs->indexOf(w)); },
                          [tabs, w](const QString& t) { tabs->setTabText(tabs->indexOf(w), t); },
                          [tabs, w] { return tabs->tabToolTip(tabs->indexOf(w)); },
                          [tabs, w](const QString& t) { tabs->setTabToolTip(tabs->indexOf(w), t); }};
    return std::nullopt;
}

int columnCount(QObject* view) {
    auto* v = qobject_cast<QAbstractItemView*>(view);
    // A view without a model counts as having no columns.
    return v && v->model() ? v->model()->columnCount() : 0;
}

QStringList columnTitles(QObject* view) {
    QStringList titles;
    auto* v = qobject_cast<QAbstractItemView*>(view);
    // The count is only above zero when v and its model exist, so the dereference is reached only
    // then.
    for (int i = 0; i < columnCount(view); ++i)
        titles << v->model()->headerData(i, Qt::Horizontal).toString();
    return titles;
}

void setColumnTitle(QObject* view, int column, const QString& title) {
    // A QTableWidget column without a header item gets a new one holding the title.
    if (auto* table = qobject_cast<QTableWidget*>(view)) {
        if (QTableWidgetItem* item = table->horizontalHeaderItem(column))
            item->setText(title);
        else
            table->setHorizontalHeaderItem(column, new QTableWidgetItem(title));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
        tree->headerItem()->setText(column, title);
    } else if (auto* v = qobject_cast<QAbstractItemView*>(view)) {
        // Other views go through their model's setHeaderData, and whether the title shows depends
        // on that model.
        v->model()->setHeaderData(column, Qt::Horizontal, title);
    }
}

// The text an element shows in the first language is kept while the second one replaces it, and
// given back (and forgotten) on the way back, so that texts the program changed meanwhile survive.
void replaceText(QObject* o, const char* property, const QString& current,
                 const std::function<void(const QString&)>& set, const QString& text) {
    // Only the first replacement saves anything, so translating twice in the second language keeps
    // the original text rather than the first translation.
    if (!o->property(property).isValid())
        o->setProperty(property, current);
    set(text);
}

void giveBack(QObject* o, const char* property, const std::function<void(const QString&)>& set) {
    if (const QVariant v = o->property(property); v.isValid()) {
        set(v.toString());
        // Clearing the saved text makes the next forward pass save whatever is shown then,
        // including texts the program changed meanwhile.
        o->setProperty(property, QVariant());
    }
}

void translateElement(QObject* o, const GuiTexts& texts, const LanguageSections& sections, bool restore) {
    const int tag = tagOf(o);
    // Untagged elements and tags of 40000 and above are skipped in both directions.
    if (!isTranslatedTag(tag))
        return;
    if (isItemView(o)) {
        const auto setTitles = [o](const QString& list) { XltColumns(o, list); };
        if (restore)
            giveBack(o, kDesignedCaption, setTitles);
        const QString list = texts.text(sections.caption, tag).value_or(QString());
        // A missing key and an empty value both leave the columns as they are, after any
        // give-back.
        if (list.isEmpty())
            return;
        if (restore)
            setTitles(list);
        else
            replaceText(o, kDesignedCaption, makeTitleList(columnTitles(o)), setTitles, list);
        return;
    }
    const std::optional<TextAccess> access = textAccess(o);
    if (!access)
        return;
    if (restore) {
        giveBack(o, kDesignedCaption, access->setCaption);
        giveBack(o, kDesignedHint, access->setHint);
    }
    // A window has no hint of its own in the file.
    const bool isWindow = qobject_cast<QWidget*>(o) && static_cast<QWidget*>(o)->isWindow();
    const auto caption = texts.text(sections.caption, tag);
    const auto hint = isWindow ? std::nullopt : texts.text(sections.hint, tag);
    // On restore the saved texts came back above; file texts for this language then overwrite them
    // without being saved.
    if (restore) {
        if (caption)
            access->setCaption(*caption);
        if (hint)
            access->setHint(*hint);
        return;
    }
    if (caption)
        replaceText(o, kDesignedCaption, access->caption(), access->setCaption, *caption);
    if (hint)
        replaceText(o, kDesignedHint, access->hint(), access->setHint, *hint);
}

} // namespace

int tagOf(const QObject* object) {
    // A null object, or one without a "tag" property, gives 0, which isTranslatedTag rejects.
    return object ? object->property("tag").toInt() : 0;
}

void XltColumns(QObject* view, const QString& list) {
    const QStringList titles = titleList(list);
    const int columns = columnCount(view);
    // Extra titles are dropped and missing ones leave their columns alone. On two columns,
    // ":a:b:c" sets a and b, and a later ":x" sets only column 0.
    for (int i = 0; i < titles.size() && i < columns; ++i)
        setColumnTitle(view, i, titles.at(i));
}

void XltGUI2(QWidget* window, const GuiTexts& texts, const LanguageSections& sections, bool restoreDesigned) {
    // findChildren does not include the window itself, so it is handled first; the search is
    // recursive and reaches the actions of menus owned by the window.
    translateElement(window, texts, sections, restoreDesigned);
    for (QObject* o : window->findChildren<QObject*>())
        translateElement(o, texts, sections, restoreDesigned);
}

QList<GuiRow> collectGuiRows(QWidget* window) {
    QList<GuiRow> rows;
    QList<QObject*> objects{window};
    objects += window->findChildren<QObject*>();
    for (QObject* o : objects) {
        const int tag = tagOf(o);
        // Only tag 0 is skipped here, so tags of 40000 and above are still collected, unlike in
        // translation.
        if (tag == 0)
            continue;
        if (isItemView(o)) {
            const QString list = makeTitleList(columnTitles(o));
            // A view's title list serves as both caption and hint.
            rows << GuiRow{tag, list, list};
        } else if (const auto access = textAccess(o)) {
            const bool isWindow = qobject_cast<QWidget*>(o) && static_cast<QWidget*>(o)->isWindow();
            rows << GuiRow{tag, access->caption(),
                           isWindow ? std::nullopt : std::optional<QString>(access->hint())};
        }
    }
    return rows;
}

} // namespace orvo
