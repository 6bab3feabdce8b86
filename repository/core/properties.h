#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace orvo {

class DbEngine;

// The descriptive columns the properties dialog shows and edits, of a folder or a page.
struct ObjectProps {
    QDate date; // UserDate1
    QString name, description, keywords;
};

enum class PropsKind { Folder, Page };

// The widths of the columns written here (FOLDERS and PAGES alike, the same in both dialects'
// schema), in characters as the databases count them.
inline constexpr int kPropsNameWidth = 64;  // OrvName
inline constexpr int kPropsTextWidth = 255; // Description, Keywords

// Why `text` does not fit a column `width` characters wide, naming it as `what` ("name"); empty
// when it fits. A text is refused rather than cut, so that nothing is lost without a word.
QString columnOverflow(const QString& what, const QString& text, int width);

// The descriptive text columns that hold a stand-in when they are empty.
enum class TextColumn { Description, Keywords, Remarks };

// What a field shows of a stored text: nothing for "_" (how an empty field is stored) and for the
// column's own name ("Description", "Keywords", "Remarks"), which a new folder is written with.
QString shownText(TextColumn column, const QString& stored);
// What a field writes back: the stored text as it was while the field still shows what
// shownText gave for it, else what the user typed.
QString storedText(TextColumn column, const QString& stored, const QString& edited);

// The object's columns; nothing when its row does not exist.
std::optional<ObjectProps> readProps(const DbEngine& db, PropsKind kind, int id);
// Writes the columns. False, with nothing written, when the row is gone (*error left empty) or the
// write is refused: a text longer than its column, or the database's own reason (said in *error).
bool writeProps(DbEngine& db, PropsKind kind, int id, const ObjectProps& props, QString* error = nullptr);

// A date as the user typed it in the system's short format; nothing for a text that is no date.
std::optional<QDate> parseUserDate(const QString& text);
QString userDateText(const QDate& date);

// A name of a numbered series: the base followed by n, padded with zeros to `width` digits, but
// never with more than six zeros (a number with more digits than the width is not padded).
QString seriesName(const QString& base, int n, int width);

// What the group page changes on every listed page; unset fields stay as they are.
struct GroupChange {
    std::optional<QDate> date;
    std::optional<QString> name; // the base of the numbered names
    int start = 1, width = 4, step = 1;
    std::optional<QString> description, keywords;
};

// Applies the change to the pages in list order (the numbering follows it), in one transaction;
// pages deleted meanwhile are skipped. False when a page's write is refused (a numbered name or a
// text longer than its column, or the database's reason, said in *error): nothing changed.
bool applyGroup(DbEngine& db, const QList<int>& pageIds, const GroupChange& change, QString* error = nullptr);

} // namespace orvo
