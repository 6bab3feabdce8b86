#include "scan_naming.h"

#include <QDir>

namespace orvo {

bool idHasForbiddenCharacter(const QString& id) {
    static const QString forbidden = QStringLiteral(":\\/|;,*?");
    for (const QChar c : id) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

bool isWholeNumber(const QString& text) {
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

ScanSample createSample(const ScanNaming& n) {
    ScanSample s;
    s.scanEnabled = !n.destination.isEmpty() && !n.id.isEmpty();
    if (!n.useAdf) {
        s.name = n.id;
    } else if (!isWholeNumber(n.start) || !isWholeNumber(n.increment)) {
        s.scanEnabled = false;
    } else {
        s.name = n.prefix ? n.start + n.id : n.id + n.start;
    }
    // Checked on every change, not only when the ID is edited: toggling the feeder or the start
    // must not re-enable a name that would write outside the destination.
    if (idHasForbiddenCharacter(n.id))
        s.scanEnabled = false;
    return s;
}

QString advanceRunningNumber(const QString& start, const QString& increment) {
    if (!isWholeNumber(start) || !isWholeNumber(increment))
        return start;
    const qint64 next = start.toLongLong() + increment.toLongLong();
    return QStringLiteral("%1").arg(next, int(start.size()), 10, QLatin1Char('0'));
}

QString scanFilePath(const QString& destination, const QString& sample) {
    return QDir(destination).filePath(sample + QStringLiteral(".TIF"));
}

} // namespace orvo
