#include "help_pages.h"

#include "config_paths.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace orvo {

QString writeHelpPage(const QString& dataRoot, const QString& text, bool rightToLeft) {
    const QString path = dataRoot + "/orvo_hlp.htm";
    const QString opening =
        rightToLeft ? QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p><img border=\"0\" "
                                     "src=\"help.gif\" width=\"80\" height=\"80\" "
                                     "align=\"right\"></p><p>&nbsp;</p><p>&nbsp;</p><p align=\"right\"><font "
                                     "color=\"#0000FF\">")
                    : QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p><img border=\"0\" "
                                     "src=\"help.gif\" width=\"80\" "
                                     "height=\"80\"></p><p><font color=\"#0000FF\">");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(("cannot write " + path).toStdString());
    }
    f.write((opening + "\r\n" + text + "\r\n</font></p></body></html>\r\n").toUtf8());
    if (!f.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
    return path;
}

QString helpContentsFile(bool secondLanguage) {
    return paths::resourceDir() + (secondLanguage ? "/help/ar/index.html" : "/help/en/index.html");
}

void installPagePictures(const QString& dataRoot) {
    for (const char* name : {"help.gif", "smallsir.gif"}) {
        const QString target = dataRoot + '/' + name;
        if (!QFile::exists(target))
            QFile::copy(paths::resourceDir() + "/pictures/" + name, target);
    }
}

} // namespace orvo
