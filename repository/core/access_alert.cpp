/*
 * Builds the alert as HTML, one list entry per line. It writes through QSaveFile, so the old file
 * is replaced only when commit succeeds.
 */
#include "access_alert.h"

#include <QSaveFile>
#include <stdexcept>

namespace orvo {

QString writeAccessAlert(const QString& dataRoot, const QString& messageA, const QString& messageB,
                         const QStringList& refusedPages, bool rightToLeft) {
    QStringList lines;
    // The right-to-left layout right-aligns each paragraph and puts the icon after message A
    // instead of before it.
    if (rightToLeft) {
        lines << "<html><head><meta charset=\"utf-8\"></head><body><p align=\"right\">&nbsp;<font "
                 "color=\"#FF0000\">"
              << messageA
              << "</font><font color=\"#FF0000\"></font><img border=\"0\" src=\"smallsir.gif\" width=\"16\" "
                 "height=\"16\"></p><p align=\"right\">"
              << messageB << "</p><p align=\"right\">";
    } else {
        lines << "<html><head><meta charset=\"utf-8\"></head><body><p><img border=\"0\" src=\"smallsir.gif\" "
                 "width=\"16\" height=\"16\"> <font "
                 "color=\"#FF0000\">"
              << messageA << "</font></p><p>" << messageB << "</p><p>";
    }
    // Page names are HTML-escaped, but messageA and messageB go in as given, so they may carry
    // markup.
    for (const QString& name : refusedPages)
        lines << name.toHtmlEscaped() << "<br>";
    lines << "</p></body></html>";

    const QString path = dataRoot + "/orvo_alrt.htm";
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + path).toStdString());
    // Each page name and its <br> land on separate CR LF lines. The text is UTF-8, matching the
    // meta charset.
    f.write((lines.join("\r\n") + "\r\n").toUtf8());
    if (!f.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
    return path;
}

} // namespace orvo
