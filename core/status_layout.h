#pragma once

#include <QColor>
#include <array>

namespace orvo {

// The indicator of the status line: green is the normal state, red marks an error text in the
// message panel, blue an information text.
enum class Indicator { Green, Red, Blue };

QColor indicatorColor(Indicator indicator);

// Widths of the seven panels: the error layout (red or blue) hides the four image panels so the
// message panel fills the line; the normal layout shows them. The message panel (5) always takes
// what the others leave and is given as 0; a width of -1 keeps the panel's width.
std::array<int, 7> statusPanelWidths(Indicator indicator);

} // namespace orvo
