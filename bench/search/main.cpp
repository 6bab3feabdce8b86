// Searching a large repository as a user who may view a small part of it: 1,000,000 generated
// pages (by default) over 200 groups, a user in 3 of them. Every search goes through the query
// building the dialog uses, visibility filter included. The baseline is each same search with the
// visibility test done on every page's group list text, measured in the same run. The prefix
// search must stay under 200 ms; the run fails otherwise.
#include "bench_db.h"
#include "db_engine.h"
#include "rights.h"
#include "search_query.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

using namespace orvo;
using namespace orvo::bench;

namespace {

constexpr int kGroups = 200;
constexpr int kFolders = 1000;
const QStringList kWords{"Invoice", "Letter",  "Contract", "Memo",    "Report", "Receipt", "Order",
                         "Claim",   "Minutes", "Offer",    "Notice",  "Permit", "Policy",  "Quote",
                         "Ledger",  "Payslip", "Budget",   "Summary", "Survey", "Ticket"};

// Groups, folders and pages made by the database itself; the page groups follow through the
// triggers as they would for any writer.
bool generate(DbEngine& db, int pages) {
    QSqlQuery q = db.query();
    const bool sqlite = db.dialect() == Dialect::Sqlite;
    const int acl = (1 << right::ViewFolder) | (1 << right::ViewPage);
    // The numbers 1 to n: the statement's head and its FROM clause.
    const auto head = [sqlite](int n) {
        return sqlite ? QStringLiteral(
                            "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE "
                            "n < %1) ")
                            .arg(n)
                      : QString();
    };
    const auto from = [sqlite](int n) {
        return sqlite ? QStringLiteral(" FROM seq")
                      : QStringLiteral(" FROM generate_series(1, %1) AS seq(n)").arg(n);
    };
    const QString token =
        sqlite ? QStringLiteral("printf('%04X', %1)") : QStringLiteral("upper(lpad(to_hex(%1), 4, '0'))");
    const QString number =
        sqlite ? QStringLiteral("printf('%07d', n)") : QStringLiteral("lpad(n::text, 7, '0')");
    if (!exec(q, "CREATE TEMPORARY TABLE bench_words (k INTEGER, word VARCHAR(20))"))
        return false;
    for (int k = 0; k < kWords.size(); ++k)
        if (!execBound(q, "INSERT INTO bench_words (k, word) VALUES (?, ?)", {k, kWords[k]}))
            return false;
    DbTransaction transaction(db);
    const bool ok =
        transaction.isOpen() &&
        exec(q, head(kGroups) +
                    QStringLiteral("INSERT INTO %1 (ID, OrvName, ACL) SELECT n, 'group ' || n, %2")
                        .arg(db.table("groups"))
                        .arg(acl) +
                    from(kGroups)) &&
        exec(q, head(kFolders) +
                    QStringLiteral(
                        "INSERT INTO %1 (ID, ParentID, OrvName, SECURITY) SELECT n, 0, 'Folder ' || n, "
                        "':' || %2 || ':'")
                        .arg(db.table("folders"), token.arg("1 + n % 200")) +
                    from(kFolders)) &&
        // One group per page, and a second one on every tenth page.
        exec(q, head(pages) +
                    QStringLiteral(
                        "INSERT INTO %1 (PAGEID, FolderID, OrvName, Description, Keywords, SECURITY) "
                        "SELECT n, 1 + n % %2, w.word || ' ' || %3, 'page ' || n, 'key' || (n % 1000), "
                        "':' || %4 || ':' || CASE WHEN n % 10 = 0 THEN %5 || ':' ELSE '' END")
                        .arg(db.table("pages"))
                        .arg(kFolders)
                        .arg(number, token.arg("1 + n % 200"), token.arg("1 + (n / 10) % 200")) +
                    from(pages) + QStringLiteral(" JOIN bench_words w ON w.k = n % %1").arg(kWords.size()));
    return ok && transaction.commit();
}

int rowsOf(const DbEngine& db, const SearchStatement& s) {
    const auto hits = runSearch(db, s);
    return hits ? int(hits->size()) : -1;
}

// Runs the searches on one database; false when the prefix search missed its goal.
bool measure(QTextStream& out, const QString& label, const QString& alias, const QString& user, int pages) {
    DbEngine db(alias);
    QString error;
    if (!db.open(alias, user, "KQZT", QString(), &error) || !db.ensureSchema(&error)) {
        out << label << ": cannot open: " << error << '\n';
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    if (!generate(db, pages))
        return false;
    out << QStringLiteral("%1: %2 pages generated in %3 s\n")
               .arg(label)
               .arg(pages)
               .arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();

    const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, ":0007:002A:0085:");
    const auto statement = [&](SearchField f, SearchOp op, const QString& v) {
        return buildSearchStatement(db, rights, SearchTarget::Pages, {{f, op, v, SearchJoiner::Or}});
    };
    // The baseline: the same search with the visibility read from every page's group list text.
    const auto listScanOf = [&](SearchStatement scan) {
        static const QRegularExpression sideTable(
            QStringLiteral("(PAGEID IN \\(SELECT PAGEID|EXISTS \\(SELECT 1) FROM \\S+ (g )?WHERE .*GROUPID "
                           "IN \\([?, ]+\\)\\)"));
        scan.sql.replace(sideTable, rights.GetViewFilter(" SECURITY ", right::ViewPage));
        scan.values = scan.values.mid(0, scan.values.size() - 3); // the user's three groups
        return scan;
    };
    int rows = 0;
    struct Case {
        const char* what;
        SearchField field;
        SearchOp op;
        QString value;
    };
    const QList<Case> cases{
        {"prefix \"Invoice 001\"", SearchField::Name, SearchOp::StartingWith, "Invoice 001"},
        {"prefix \"Inv\"", SearchField::Name, SearchOp::StartingWith, "Inv"},
        {"name = \"Invoice 0010060\"", SearchField::Name, SearchOp::Equal, "Invoice 0010060"},
        {"name containing \"ice 00123\"", SearchField::Name, SearchOp::Containing, "ice 00123"},
        {"keywords = \"key7\"", SearchField::Keywords, SearchOp::Equal, "key7"},
    };
    // Fresh, as right after a bulk load, and again once the database has its statistics.
    double worstPrefix = 0;
    QSqlQuery q = db.query();
    for (const char* phase : {"without statistics", "after ANALYZE"}) {
        if (phase[0] == 'a' && !exec(q, "ANALYZE"))
            return false;
        out << "  " << phase << ":\n";
        for (const Case& c : cases) {
            const SearchStatement s = statement(c.field, c.op, c.value);
            const SearchStatement scan = listScanOf(s);
            int baseRows = 0;
            const double base = median([&] { return rowsOf(db, scan); }, 3, &baseRows);
            const double ms = median([&] { return rowsOf(db, s); }, 5, &rows);
            if (c.op == SearchOp::StartingWith)
                worstPrefix = std::max(worstPrefix, ms);
            out << QStringLiteral(
                       "    %1: %2 ms (%3 hits); group lists read instead: %4 ms (%5 hits); ratio %6\n")
                       .arg(QLatin1String(c.what))
                       .arg(ms, 0, 'f', 1)
                       .arg(rows)
                       .arg(base, 0, 'f', 1)
                       .arg(baseRows)
                       .arg(ms / base, 0, 'f', 2);
            out.flush();
        }
    }
    const bool met = worstPrefix < 200;
    out << QStringLiteral("  prefix search goal < 200 ms: %1\n").arg(met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnBothDatabases(argc, argv, "search", 1000000, measure);
}
