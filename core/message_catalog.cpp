/*
 * Looks up numbered message texts in an INI catalog for the active language, taking the user's
 * copy in the configuration directory first and the shipped copy second. A process-wide flag picks
 * the section. retranslateCatalogText merges both copies of a section and turns a text made from a
 * message in one language into the same number's message in the other. installMessageCatalog
 * copies the shipped catalog into place once. resourceString reads a fixed built-in table rather
 * than the INI files.
 */
#include "message_catalog.h"

#include "config_paths.h"
#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <atomic>

Q_LOGGING_CATEGORY(lcCatalog, "orvo.catalog")

namespace orvo {

namespace {
// Atomic, so threads calling GetResString read what setSecondLanguageActive stored without a lock.
std::atomic<bool> g_secondLanguage{false};
constexpr const char* kCatalogFile = "ORVO_MSG.INI";
} // namespace

void setSecondLanguageActive(bool active, bool mirror) {
    g_secondLanguage = active;
    // The second language reads right to left: every window and message box of the application
    // is mirrored at once, so no form has to do it itself.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(active && mirror ? Qt::RightToLeft : Qt::LeftToRight);
}
bool secondLanguageActive() {
    return g_secondLanguage;
}

QString GetResString(int number) {
    // MESSAGES_L holds the second language and MESSAGES_E the first.
    const QString section = g_secondLanguage ? QStringLiteral("MESSAGES_L") : QStringLiteral("MESSAGES_E");
    const QString key = QString::number(number);
    const QString missing = "ERR:" + key;
    // An installation made by an earlier release lacks the newer numbers, and one whose catalog is
    // missing (its configuration directory cannot be written) lacks them all: the shipped catalog
    // supplies them without touching the user's copy.
    const IniFile installed(paths::configFile(kCatalogFile));
    // Passed as the default so that it comes back only for a key the user's catalog lacks; a key
    // held there with an empty text still counts as present.
    const QString absent = QStringLiteral("\x01absent\x01");
    if (const QString text = installed.readString(section, key, absent); text != absent)
        return text;
    // For number 42 missing from both files, the result is "ERR:42".
    return IniFile(paths::resourceDir() + '/' + kCatalogFile).readString(section, key, missing);
}

namespace {

// Every text of a section, the user's catalog before the shipped one, as GetResString reads them.
QHash<QString, QString> catalogSection(const QString& section) {
    // Shipped texts are loaded first and the user's inserted over them, so a key in both keeps the
    // user's text.
    QHash<QString, QString> texts = IniFile(paths::resourceDir() + '/' + kCatalogFile).readSection(section);
    const QHash<QString, QString> installed = IniFile(paths::configFile(kCatalogFile)).readSection(section);
    for (auto it = installed.begin(); it != installed.end(); ++it)
        texts.insert(it.key(), it.value());
    return texts;
}

bool isWordCharacter(const QString& text, qsizetype at) {
    // Positions before the start or past the end count as non-word, so a message at either edge of
    // the text still passes.
    return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
}

// The message as a pattern for a whole text: its %1 to %9 places take any text.
QRegularExpression wholeTextPattern(const QString& message) {
    static const QRegularExpression place(QStringLiteral("%[1-9]"));
    QString pattern;
    qsizetype from = 0;
    for (auto it = place.globalMatch(message); it.hasNext();) {
        const auto m = it.next();
        // The literal stretches are escaped so characters such as '.' or '(' match themselves.
        // Each %N becomes a group named pN that takes any text. "Page %1 of %2" gives escaped
        // "Page ", group p1, escaped " of ", group p2, anchored to the whole text.
        pattern += QRegularExpression::escape(message.mid(from, m.capturedStart() - from)) + "(?<p" +
                   m.captured().mid(1) + ">.*)";
        from = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(message.mid(from));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

} // namespace

QString retranslateCatalogText(const QString& text, bool secondLanguage) {
    if (text.trimmed().isEmpty())
        return text;
    const QHash<QString, QString> from =
        catalogSection(secondLanguage ? QStringLiteral("MESSAGES_E") : QStringLiteral("MESSAGES_L"));
    const QHash<QString, QString> to =
        catalogSection(secondLanguage ? QStringLiteral("MESSAGES_L") : QStringLiteral("MESSAGES_E"));
    QString best;
    QString replacement;
    qsizetype bestAt = -1;
    for (auto it = from.begin(); it != from.end(); ++it) {
        const QString message = it.value().trimmed();
        const QString other = to.value(it.key()).trimmed();
        // A message is skipped when it is missing in either language or the same in both. It is
        // also skipped when it is no longer than the best plain match so far, so the longest plain
        // message wins.
        if (message.isEmpty() || other.isEmpty() || message == other || message.size() <= best.size())
            continue;
        if (message.contains(u'%')) {
            // A message with places must match the whole trimmed text. The first one that matches,
            // in the hash's order, is returned at once without comparing lengths.
            const auto m = wholeTextPattern(message).match(text.trimmed());
            if (!m.hasMatch())
                continue;
            QString filled = other;
            // Each %N of the other language's text takes what pN captured. A place with no such
            // group is replaced by nothing.
            for (int place = 1; place <= 9; ++place)
                filled.replace(QStringLiteral("%%1").arg(place), m.captured(QStringLiteral("p%1").arg(place)));
            return filled;
        }
        // A message stands in the text as a whole, never as part of a word or a number.
        for (qsizetype at = text.indexOf(message); at >= 0; at = text.indexOf(message, at + 1)) {
            if (!isWordCharacter(text, at - 1) && !isWordCharacter(text, at + message.size())) {
                best = message;
                replacement = other;
                bestAt = at;
                break;
            }
        }
    }
    if (bestAt < 0)
        return text;
    // Only the one chosen occurrence is replaced; any others stay as they were.
    return QString(text).replace(bestAt, best.size(), replacement);
}

QString resourceString(int number) {
    // Built on the first call; value() gives an empty string for a number not listed.
    static const QHash<int, QString> texts = {
        {1, "Unable to open databases. Please make sure that the SQL server is running. make sure the ODBC "
            "connection parameters are correct."},
        {2, "Please restart Orvo to attempt to recover your database."},
        {3, "Please select the file or files you want to process and try again."},
        {4,
         "Unable to start an application for this file. Please associate an application with this file type "
         "in your desktop settings and try again."},
        {5, "Unable to launch editor for this file type. Please use Explorer (View/Option) to associate an "
            "application with this file type."},
        {6,
         "The zoom values are not valid. The minimum must be at least 5, the maximum at most 1000 and above "
         "the minimum, and the default must lie between them."},
        {7, "The icon spacing values are not valid. Each spacing must be a number from 8 to 128."},
        {8,
         "This display shows 256 colours or fewer. Images will not look correct; please use a display with "
         "true colour support."},
        {10, "The folder you are trying to delete is locked. Please unlock the folder and try again."},
        {19, "Error setting zoom values."},
        {20, "Error setting icon spacing."},
        {31,
         "This application requires true color (1024x768) driver. Color images may not look correct due to "
         "lack of true color support of the current driver."},
        {32, "Please select a folder and try again."},
        {40, "Progress Dial"},
        {41, "Version"},
        {54, "2 Colors"},
        {55, "16 Colors"},
        {56, "256 Colors"},
        {57, "64 K Colors"},
        {58, "Millions of Colors"},
        {59, "DPI"},
        {60, "X"},
        {78, "New Folder #"},
        {79, "File(s) selected."},
        {80, "You must have at least one folder in your database."},
        {81, "Are you sure you want to delete this folder?"},
        {83, "Deleting"},
        {84, "Source and destination folders must be different."},
        {85, "Searching ..."},
        {86, "Please wait ..."},
        {87, "Progress"},
        {91, "Print"},
        {92, "Orvo Print Job"},
        {93, "Next time you refresh the list, do not forget to flush the disk cache."},
        {101, "Are you sure you want to delete the selected files?"},
        {103, "MB Free"},
        {106, "Unable to export the selected file(s) to the output directory."},
        {114, "Sample"},
    };
    return texts.value(number);
}

void installMessageCatalog() {
    const QString target = paths::configFile(kCatalogFile);
    if (QFile::exists(target))
        return;
    const QString shipped = paths::resourceDir() + '/' + kCatalogFile;
    // Creates the configuration directory and any missing parents; a failure here shows up as the
    // copy failing.
    QDir().mkpath(paths::configDir());
    // When the copy fails, GetResString goes on reading the shipped catalog.
    if (!QFile::copy(shipped, target))
        qCWarning(lcCatalog) << "cannot install the message catalog from" << shipped << "to" << target
                             << "; the shipped one is read in its place";
    else // the copy takes the installed file's mode; the user's copy is theirs alone, and editable
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace orvo
