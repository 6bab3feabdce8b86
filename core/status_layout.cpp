/*
 * Maps the status-line indicator to its colour and panel widths; any value other than red or blue
 * falls through to green.
 */
#include "status_layout.h"

namespace orvo {

QColor indicatorColor(Indicator indicator) {
    switch (indicator) {
    case Indicator::Red:
        return QColor(255, 0, 0);
    case Indicator::Blue:
        return QColor(0, 0, 255);
    case Indicator::Green:
        break;
    }
    return QColor(0, 255, 0);
}

std::array<int, 7> statusPanelWidths(Indicator indicator) {
    if (indicator == Indicator::Green)
        return {120, 120, 120, 120, 24, 0, 250};
    return {0, 0, 0, 0, 24, 0, -1};
}

} // namespace orvo
