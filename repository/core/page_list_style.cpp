#include "page_list_style.h"

#include "orvo_config.h"

#include <QUrl>

namespace orvo {

namespace {

constexpr const char* kSection = "ListStyle";

// A log-on name as a key of the file: characters that the file's syntax gives a meaning ("=", ";",
// "[", "]", spaces) are written as %XX, so that no name can break the line or reach another key.
QString userKey(const QString& userName) {
    return QString::fromLatin1(QUrl::toPercentEncoding(userName.trimmed()));
}

} // namespace

bool readListStyle(const QString& userName) {
    if (userName.trimmed().isEmpty())
        return false;
    return configIni().readString(kSection, userKey(userName)) == QLatin1String("Thumbnails");
}

bool writeListStyle(const QString& userName, bool thumbnails) {
    if (userName.trimmed().isEmpty())
        return false;
    return configIni().writeString(kSection, userKey(userName),
                                   thumbnails ? QStringLiteral("Thumbnails") : QStringLiteral("Details"));
}

} // namespace orvo
