#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvo {

// The two sections that hold a language's texts in the GUI text file and its columns in the GUI table.
struct LanguageSections {
    QString caption;
    QString hint;
    static LanguageSections first() { return {QStringLiteral("CAPTION_E"), QStringLiteral("HINT_E")}; }
    static LanguageSections second() {
        return {QStringLiteral("CAPTION_LOCAL"), QStringLiteral("HINT_LOCAL")};
    }
    static LanguageSections of(bool secondLanguage) { return secondLanguage ? second() : first(); }
};

// Tag 0 marks an untranslated control; tags from 40000 on belong to the plug-ins' menu items, which
// are translated apart from the general walk.
bool isTranslatedTag(int tag);

// The texts of "ORVO_GUI.INI" keyed by tag. The user's copy in the configuration directory comes
// first; a key it lacks comes from the shipped file, so an older copy still knows newer windows.
// Missing files read as empty ones.
class GuiTexts {
public:
    // Files in the order they are asked; the first that holds a key wins.
    explicit GuiTexts(QStringList files);
    // The user's copy, then the shipped one.
    static GuiTexts installed();

    // Each section is read from the files once, at its first lookup: a window's hundreds of tags
    // cost one reading, and a new instance sees the files as they are then.
    std::optional<QString> text(const QString& section, int tag) const;
    const QStringList& files() const { return m_files; }

private:
    // The section's keys and values in each file, in file order.
    const QList<QHash<QString, QString>>& sectionInEachFile(const QString& section) const;

    QStringList m_files;
    mutable QHash<QString, QList<QHash<QString, QString>>> m_sections; // by lower-case section name
};

// A column title list: its first character is the separator, each title but the last ends with it
// (":From:Received:Subject" gives From, Received, Subject). An empty text gives no titles.
QStringList titleList(const QString& text);
// The title list the program writes: ":" before each title.
QString makeTitleList(const QStringList& titles);

// Copies the shipped GUI text file into the configuration directory when it is not there yet, so
// that translators have a copy to edit; an existing copy is never overwritten.
void installGuiTexts();

} // namespace orvo
