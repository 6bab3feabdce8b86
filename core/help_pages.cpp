#include "help_pages.h"

#include "config_paths.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <stdexcept>

namespace orvo {

// Builds the help paths for a window or for the contents page, choosing the English or Arabic
// folder under the resource directory. It also writes a generated help page, orvo_hlp.htm, into
// the data root: the given text in blue after the help.gif picture, with both aligned right for
// right-to-left text. installPagePictures copies that page's pictures beside it.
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
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier page in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(("cannot write " + path).toStdString());
    }
    // Lines end in CRLF, and the bytes are UTF-8 to match the meta charset in the opening.
    f.write((opening + "\r\n" + text + "\r\n</font></p></body></html>\r\n").toUtf8());
    if (!f.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
    return path;
}

QString helpDirectory(bool secondLanguage) {
    return paths::resourceDir() + (secondLanguage ? "/help/ar" : "/help/en");
}

QString helpContentsFile(bool secondLanguage) {
    return helpDirectory(secondLanguage) + "/index.html";
}

QString helpPageForWindow(const QString& windowClass, bool secondLanguage) {
    // Windows whose class is not named here take the page of the window they were opened from.
    static const QHash<QString, QString> pages = {
        {"TAppMain", "index.html"},
        {"TLogonDlg", "index.html#logon"},
        {"TArchiveDlg", "importing.html#archive"},
        {"TScanDlg", "scanning.html"},
        {"TScanSourceDlg", "scanning.html#source"},
        {"TScanOptionsDlg", "scanning.html#options"},
        {"TPropDlg", "folders.html#properties"},
        {"TPrinterSetupDlg", "printing.html#print"},
        {"TAbortOp", "printing.html#print"},
        {"TExportDlg", "printing.html#export"},
        {"TProcessDlg", "printing.html#process"},
        {"TUndoCheckoutDlg", "revisions.html#checkin"},
        {"TCheckoutErrorsDlg", "revisions.html#checkout"},
        {"TDocHistoryDlg", "revisions.html#history"},
        {"THistoryDlg", "annotating.html#history"},
        {"TNewMsgDlg", "routing.html#new"},
        {"TUsersDlg", "routing.html#new"},
        {"TArchiveMessageDlg", "routing.html#file"},
        {"TSearchDlg", "searching.html"},
        {"TSetupAppDlg", "setup.html#application"},
        {"TcpwDlg", "setup.html#password"},
        {"TTrashDlg", "trash.html"},
        {"TOrvoAdminMain", "orvo_admin.html"},
        {"TCDPublisher", "publishing.html"},
        {"TVTViewerMain", "publishing.html#viewer"},
    };
    // An unknown class gives an empty page and so a null path. For example, "TScanDlg" with the
    // second language gives resourceDir + "/help/ar/scanning.html".
    const QString page = pages.value(windowClass);
    return page.isEmpty() ? QString() : helpDirectory(secondLanguage) + '/' + page;
}

void installPagePictures(const QString& dataRoot) {
    for (const char* name : {"help.gif", "smallsir.gif"}) {
        const QString target = dataRoot + '/' + name;
        // Only missing pictures are copied, so pictures already in the data root are kept as they
        // are.
        if (!QFile::exists(target))
            QFile::copy(paths::resourceDir() + "/pictures/" + name, target);
    }
}

} // namespace orvo
