#pragma once

#include "gui_texts.h"

#include <QList>
#include <QString>
#include <optional>

class QObject;
class QWidget;

namespace orvo {

// One translatable element's texts as the window shows them now.
struct GuiRow {
    int tag = 0;
    QString caption;
    std::optional<QString> hint; // windows have none
    bool operator==(const GuiRow&) const = default;
};

// The tag an object carries (0 when it has none).
int tagOf(const QObject* object);

// Translates a window and everything it holds (menus, actions, child dialogs) by their tags: the
// window's title, the captions and hints of buttons, boxes, labels, tab pages, actions and menus,
// and the column titles of grids and lists. A key missing from the file keeps the current text.
// Into the second language the texts shown before are kept; `restoreDesigned` gives them back
// before the first language's own keys apply, so the way back ends exactly where it began.
void XltGUI2(QWidget* window, const GuiTexts& texts, const LanguageSections& sections,
             bool restoreDesigned = false);

// Column titles for a grid, list or tree from a title list; titles beyond the last column are
// dropped (the ones before are set).
void XltColumns(QObject* view, const QString& titleList);

// The texts of the window and of every tagged element inside it, window first. Grids and lists
// give their title list as both caption and hint.
QList<GuiRow> collectGuiRows(QWidget* window);

} // namespace orvo
