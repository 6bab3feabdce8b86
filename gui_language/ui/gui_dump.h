#pragma once

#include "gui_texts.h"
#include "gui_walk.h"

#include <functional>

namespace orvo {

class DbEngine;

// Writes the rows into the GUI table under the language's columns: the row of each tag is updated,
// or added when there is none. A row that cannot be written is reported with its tag and the rest
// go on. Returns the number of rows written.
int DumpGUI(DbEngine& db, const QList<GuiRow>& rows, const LanguageSections& columns,
            const std::function<void(int tag)>& failed = {});

} // namespace orvo
