/*
 * Looks up texts by tag in a list of INI files taken in order, reading each section from every
 * file once per GuiTexts instance and caching it under its lower-case name. installGuiTexts seeds
 * the configuration directory with the shipped file. The title-list helpers turn a separator-led
 * string into column titles and back.
 */
#include "gui_texts.h"

#include "config_paths.h"
#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGuiTexts, "orvo.gui.texts")

namespace orvo {

namespace {
constexpr const char* kGuiFile = "ORVO_GUI.INI";
constexpr int kFirstUntranslatedTag = 40000;
} // namespace

bool isTranslatedTag(int tag) {
    // Zero and negative tags fail the first test. Tag 40000 and every tag above it fail the
    // second, including plug-in tags such as 3 * 65536 + 1.
    return tag > 0 && tag < kFirstUntranslatedTag;
}

GuiTexts::GuiTexts(QStringList files) : m_files(std::move(files)) {}

GuiTexts GuiTexts::installed() {
    return GuiTexts({paths::configFile(kGuiFile), paths::resourceDir() + '/' + kGuiFile});
}

const QList<QHash<QString, QString>>& GuiTexts::sectionInEachFile(const QString& section) const {
    // The cache key is lower-cased so "caption_local" and "CAPTION_LOCAL" share one entry, while
    // readSection still gets the spelling the caller used.
    const QString name = section.toLower();
    auto it = m_sections.find(name);
    if (it == m_sections.end()) {
        QList<QHash<QString, QString>> read;
        for (const QString& file : m_files)
            read << IniFile(file).readSection(section);
        it = m_sections.insert(name, read);
    }
    return *it;
}

std::optional<QString> GuiTexts::text(const QString& section, int tag) const {
    const QString key = QString::number(tag);
    // The first file that holds the key wins, so the user's copy shadows the shipped one.
    for (const QHash<QString, QString>& texts : sectionInEachFile(section)) {
        const auto found = texts.constFind(key);
        if (found != texts.constEnd())
            return *found;
    }
    return std::nullopt;
}

QStringList titleList(const QString& text) {
    if (text.isEmpty())
        return {};
    // The first character is the separator: "|a:b|c" drops '|' and splits "a:b|c" into "a:b" and
    // "c". "::x" gives "" and "x".
    return text.mid(1).split(text.at(0));
}

QString makeTitleList(const QStringList& titles) {
    QString list;
    for (const QString& t : titles)
        list += ':' + t;
    return list;
}

void installGuiTexts() {
    const QString target = paths::configFile(kGuiFile);
    // An existing copy is never overwritten, so a translator's edits survive.
    if (QFile::exists(target))
        return;
    const QString shipped = paths::resourceDir() + '/' + kGuiFile;
    QDir().mkpath(paths::configDir());
    if (!QFile::copy(shipped, target))
        qCWarning(lcGuiTexts) << "cannot install the GUI texts from" << shipped << "to" << target;
    else
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
}

} // namespace orvo
