#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace orvo {

// A media time as the player labels show it: "m:ss", or "h:m:ss" from one hour on; seconds are
// padded, hours and minutes are not. A time under one second shows `minSeconds` seconds, so the
// length label (minimum 1) never reads 0:00 for a short clip while the position label starts at 0:00.
QString ms2String(qint64 milliseconds, int minSeconds);

// Where a panel of size `inner` goes to sit centred in `outer`; halves round to the even neighbour.
QPoint centredOrigin(const QSize& outer, const QSize& inner);

} // namespace orvo
