#include "image_status.h"

#include "message_catalog.h"

#include <QFileInfo>

namespace orvo {

std::optional<int> depthMessage(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return 12;
    case 4:
        return 13;
    case 8:
        return 14;
    case 16:
        return 15;
    default:
        break;
    }
    if (bitsPerPixel >= 24 && bitsPerPixel <= 48)
        return 16;
    return std::nullopt;
}

QString sizeText(const QSize& size) {
    // The catalog may pad its "x" with blanks of its own; the panel gets one blank on each side.
    return QString::number(size.width()) + u' ' + GetResString(18).trimmed() + u' ' +
           QString::number(size.height());
}

QString resolutionText(double dpi) {
    if (dpi <= 0)
        return {};
    return QString::number(qRound(dpi)) + u' ' + GetResString(17);
}

QString statusFileName(const QString& path, bool lowercase) {
    const QString name = QFileInfo(path).fileName();
    return lowercase ? name.toLower() : name.toUpper();
}

QString pageText(int page, int count) {
    if (count < 2)
        return {};
    return GetResString(280).arg(page + 1).arg(count);
}

} // namespace orvo
