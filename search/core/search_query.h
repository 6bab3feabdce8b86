#pragma once

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>
#include <utility>

namespace orvo {

class AuditTrail;
class DbEngine;
class RightsMap;

// Building and running repository searches without widgets. Every statement built here binds the
// user's values as parameters and always carries the visibility filter of the logged-on user's
// groups: folders need the view-folder right, pages the view-page right.

enum class SearchTarget { Folders, Pages };

// The searchable columns: UserDate1, OrvName, Description, Keywords; and the text of a page's
// document (pages only), whose condition the text index builds (contentSearchCondition).
enum class SearchField { Date, Name, Description, Keywords, Content };

// The operators; the date takes the first five only.
enum class SearchOp { Equal, Greater, Less, GreaterOrEqual, LessOrEqual, StartingWith, Containing };

enum class SearchJoiner { Or, And };

// One condition, with the joiner that ties it to the conditions after it (the last one's joiner
// is not used).
struct SearchCondition {
    SearchCondition() = default;
    SearchCondition(SearchField f, SearchOp o, QString v, SearchJoiner j = SearchJoiner::Or)
        : field(f), op(o), value(std::move(v)), joiner(j) {}

    SearchField field = SearchField::Name;
    SearchOp op = SearchOp::Equal;
    // As the user typed it. A date is read in the user's short date format (or as yyyy-MM-dd) and
    // compared as a whole day. An empty value compares with NULL, which matches no row.
    // "Starting with" and "Containing" take the value's characters literally (% and _ too).
    QString value;
    SearchJoiner joiner = SearchJoiner::Or;
    // Content only: the condition on a PAGES row with "?" for `contentValues`; empty when the
    // value holds no word to look for.
    QString contentSql;
    QVariantList contentValues;
};

// A built statement: `sql` with "?" placeholders for `values`, in order.
struct SearchStatement {
    SearchTarget target = SearchTarget::Folders;
    QString sql;
    QVariantList values;
    // The conditions as a person reads them, values quoted as typed ("OrvName LIKE 'inv%'"):
    // what the audit record keeps.
    QString conditionText;
    // Why nothing was built (a date that is no date, an operator the date does not take); the
    // statement is then empty.
    QString error;

    bool ok() const { return error.isEmpty() && !sql.isEmpty(); }
};

// One row found. Folders: `id` is the folder ID and `folderId` its parent; pages: `id` is the
// PAGEID and `folderId` the FolderID.
struct SearchHit {
    int id = 0;
    int folderId = 0;
    QString name, description, keywords;
    QDate date;
};

// The conditions in the order of the dialog's rows (at most one per field is usual, but any list
// works). The statement selects, for folders, ID, PARENTID, ORVNAME, DESCRIPTION, KEYWORDS,
// USERDATE1 and, for pages, PAGEID, FOLDERID, ORVNAME, DESCRIPTION, KEYWORDS, USERDATE1, of the
// rows that meet the joined conditions and that the user may view, ordered by name. No condition
// at all is an error.
SearchStatement buildSearchStatement(const DbEngine& db, const RightsMap& rights, SearchTarget target,
                                     const QList<SearchCondition>& conditions);

// A statement over every column ("SELECT *", the key first) of FOLDERS or PAGES for an SQL
// condition that a trusted caller wrote (a plug-in's custom search). The condition is put in
// parentheses before the visibility filter, so the filter holds whatever it says; an ORDER BY at
// its end (in capitals) is kept at the end of the statement. Nothing is bound; conditionText is
// the caller's condition.
SearchStatement buildCustomStatement(const DbEngine& db, const RightsMap& rights, SearchTarget target,
                                     const QString& condition);

// The conditions joined as readable text, one text per row ("" for a row that takes no part) and
// the joiner after each row: every non-empty text is followed by its joiner, the pieces are
// joined by single blanks and trimmed, and one trailing " OR" or " AND" is dropped (the blank
// before it stays).
QString joinConditionTexts(const QStringList& texts, const QList<SearchJoiner>& joiners);

// Runs a built statement on `q` (a query of the database it was built for); false, logged, when
// the database refused it.
bool execSearch(QSqlQuery& q, const SearchStatement& statement);

// Runs a statement of buildSearchStatement and reads its rows; nothing when it failed.
std::optional<QList<SearchHit>> runSearch(const DbEngine& db, const SearchStatement& statement);

// The audit record of a search: 31 "SEARCH FOLDERS" (object type FOLDER) or 30 "SEARCHDOCUMENTS"
// (object type DOCUMENT), with the first 255 characters of the readable conditions as the source
// path. A record that cannot be written never stops the search.
void auditSearch(AuditTrail& trail, const SearchStatement& statement);

} // namespace orvo
