/*
 * Turns a millisecond count into the player's time label by dividing it into whole hours, minutes
 * and seconds, and finds the top-left corner that centres one size inside another.
 */
#include "media_time.h"

#include <cmath>

namespace orvo {

QString ms2String(qint64 milliseconds, int minSeconds) {
    qint64 seconds = milliseconds / 1000;
    const qint64 hours = seconds / 3600;
    seconds -= hours * 3600;
    const qint64 minutes = seconds / 60;
    seconds -= minutes * 60;
    // Example: 400 ms truncates to zero in every unit, so the label shows minSeconds instead; with
    // 1 it reads "0:01".
    if (hours + minutes + seconds == 0)
        seconds = minSeconds;
    const QString secs = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    if (hours != 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes).arg(secs);
    return QStringLiteral("%1:%2").arg(minutes).arg(secs);
}

QPoint centredOrigin(const QSize& outer, const QSize& inner) {
    // std::nearbyint rounds in the default mode, to nearest with halves to even.
    return {int(std::nearbyint((outer.width() - inner.width()) / 2.0)),
            int(std::nearbyint((outer.height() - inner.height()) / 2.0))};
}

} // namespace orvo
