// Searching the text of a large repository as a user who may view a small part of it: 100,000
// generated documents (by default), one page each, over 200 groups, a user in 3 of them. The
// documents come in batches of 50, as an import or a scan batch files them: a batch goes into one
// folder and takes that folder's group. ORVO_BENCH_LAYOUT=dealt deals them one by one round the
// groups instead, a layout no import makes and the worst case for the database's cache: every hit
// then lies on a page of its own. Every content search goes the dialog's way: the statement with
// its visibility filter, then the snippets of its hits. The baseline is each same search with the
// text read by LIKE instead of the index, measured in the same run (its hits found, without
// snippets, which the text alone cannot give). Each content search must stay under 50 ms on up to
// 100,000 documents and under 150 ms on more; the run fails otherwise.
#include "bench_db.h"
#include "content_index.h"
#include "content_search.h"
#include "db_engine.h"
#include "rights.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

using namespace orvo;
using namespace orvo::bench;

namespace {

constexpr int kGroups = 200;
constexpr int kWordsPerText = 50;
constexpr int kRowsPerInsert = 200;
constexpr int kBatch = 50;
// A phrase planted in half the texts of group 42 (one of the user's), its words otherwise absent.
const QString kPhrase = QStringLiteral("harbour crane");
constexpr int kPhraseGroup = 42;

// Read once: the layout is asked for every document generated.
bool dealt() {
    static const bool dealt = qEnvironmentVariable("ORVO_BENCH_LAYOUT") == QLatin1String("dealt");
    return dealt;
}

// Which batch document n belongs to; each batch has one folder and one group.
int batchOf(int n) {
    return dealt() ? n : (n - 1) / kBatch;
}
int groupOf(int n) {
    return 1 + batchOf(n) % kGroups;
}
QString batchSql() {
    return dealt() ? QStringLiteral("n") : QStringLiteral("((n - 1) / %1)").arg(kBatch);
}

// A vocabulary of made-up lower-case words from syllables; earlier words are drawn far more often,
// as in real text.
QStringList vocabulary() {
    const QStringList syllables{"ka", "lo", "mi", "ne", "su", "ta", "ro", "vi", "de", "pa",
                                "gu", "fe", "ho", "zi", "bo", "ri", "sa", "to", "me", "lu"};
    QStringList words;
    for (const QString& a : syllables)
        for (const QString& b : syllables)
            for (const QString& c : syllables)
                words << a + b + c;
    return words; // 8,000 words
}

QString textOf(int doc, const QStringList& words, QRandomGenerator& random) {
    QStringList out;
    for (int i = 0; i < kWordsPerText; ++i) {
        const double r = random.generateDouble();
        out << words[int(words.size() * r * r * r)];
    }
    if (groupOf(doc) == kPhraseGroup && batchOf(doc) / kGroups % 2 == 0)
        out.insert(kWordsPerText / 2, kPhrase);
    return out.join(' ');
}

// Groups and pages made by the database itself (page n shows document n), the texts inserted in
// bound batches so the index follows as it would for any writer.
bool generate(DbEngine& db, int documents) {
    QSqlQuery q = db.query();
    const bool sqlite = db.dialect() == Dialect::Sqlite;
    const int acl = (1 << right::ViewFolder) | (1 << right::ViewPage);
    const auto head = [sqlite](int n) {
        return sqlite
                   ? QStringLiteral(
                         "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < %1) ")
                         .arg(n)
                   : QString();
    };
    const auto from = [sqlite](int n) {
        return sqlite ? QStringLiteral(" FROM seq")
                      : QStringLiteral(" FROM generate_series(1, %1) AS seq(n)").arg(n);
    };
    const QString group = QStringLiteral("1 + %1 % %2").arg(batchSql()).arg(kGroups);
    const QString token = sqlite ? QStringLiteral("printf('%04X', %1)").arg(group)
                                 : QStringLiteral("upper(lpad(to_hex(%1), 4, '0'))").arg(group);
    const QString name =
        sqlite ? QStringLiteral("CASE (n / 7) % 5 WHEN 0 THEN 'Invoice' WHEN 1 THEN 'Letter' WHEN 2 THEN "
                                "'Contract' WHEN 3 THEN 'Memo' ELSE 'Report' END || ' ' || n")
               : QStringLiteral("(ARRAY['Invoice', 'Letter', 'Contract', 'Memo', 'Report'])[1 + (n / 7) "
                                "% 5] || ' ' || n");
    DbTransaction transaction(db);
    bool ok = transaction.isOpen() &&
              exec(q, head(kGroups) +
                          QStringLiteral("INSERT INTO %1 (ID, OrvName, ACL) SELECT n, 'group ' || n, %2")
                              .arg(db.table("groups"))
                              .arg(acl) +
                          from(kGroups)) &&
              exec(q, head(documents) +
                          QStringLiteral(
                              "INSERT INTO %1 (PAGEID, FolderID, LinkPageID, OrvName, SECURITY) SELECT n, "
                              "1 + %4 % 1000, n, %2, ':' || %3 || ':'")
                              .arg(db.table("pages"), name, token, batchSql()) +
                          from(documents));
    const QStringList words = vocabulary();
    QRandomGenerator random(42);
    for (int first = 1; ok && first <= documents; first += kRowsPerInsert) {
        const int last = std::min(documents, first + kRowsPerInsert - 1);
        QVariantList values;
        for (int doc = first; doc <= last; ++doc)
            values << doc << 1 << textOf(doc, words, random);
        ok = execBound(q,
                       QStringLiteral("INSERT INTO %1 (DOCID, PAGENO, BODY) VALUES %2")
                           .arg(db.table("content_text"),
                                QStringList(last - first + 1, QStringLiteral("(?, ?, ?)")).join(", ")),
                       values);
    }
    return ok && transaction.commit();
}

// The baseline's condition: every word, phrase and prefix looked for in the text by LIKE.
SearchCondition likeScanOf(const DbEngine& db, const QString& typed) {
    SearchCondition c{SearchField::Content, SearchOp::Containing, typed};
    const ContentQuery query = parseContentQuery(typed);
    QStringList likes;
    for (const QString& term : query.words + query.phrases + query.prefixes) {
        likes << QStringLiteral("BODY LIKE ?");
        c.contentValues << '%' + term + '%';
    }
    c.contentSql = QStringLiteral("LinkPageID IN (SELECT DOCID FROM %1 WHERE %2)")
                       .arg(db.table("content_text"), likes.join(QStringLiteral(" AND ")));
    return c;
}

// A search the dialog's way: its hits found, then the snippets of those it shows at once (their
// time added to *snippetNs), unless snippetNs is null.
int search(const DbEngine& db, const RightsMap& rights, const QList<SearchCondition>& conditions,
           qint64* snippetNs) {
    const auto hits = runSearch(db, buildSearchStatement(db, rights, SearchTarget::Pages, conditions));
    if (!hits || !snippetNs)
        return hits ? int(hits->size()) : -1;
    QElapsedTimer clock;
    clock.start();
    contentSnippets(db, conditions, hits->mid(0, kSnippetsAtOnce)); // as the dialog shows them
    *snippetNs += clock.nsecsElapsed();
    return int(hits->size());
}

// Runs the searches on one database; false when a content search missed its goal.
bool measure(QTextStream& out, const QString& label, const QString& alias, const QString& user,
             int documents) {
    DbEngine db(alias);
    QString error;
    if (!db.open(alias, user, "KQZT", QString(), &error) || !db.ensureSchema(&error)) {
        out << label << ": cannot open: " << error << '\n';
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    if (!generate(db, documents))
        return false;
    QSqlQuery q = db.query();
    if (!exec(q, "ANALYZE"))
        return false;
    // The server's cache decides how far hits lying apart cost reads from the system's.
    QString cache;
    if (db.dialect() == Dialect::Postgresql && exec(q, "SHOW shared_buffers") && q.next())
        cache = QStringLiteral(" (server cache %1)").arg(q.value(0).toString());
    out << QStringLiteral("%1: %2 documents (%4) generated in %3 s\n")
               .arg(label + cache)
               .arg(documents)
               .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
               .arg(dealt() ? QStringLiteral("dealt round the groups one by one")
                            : QStringLiteral("in batches of %1").arg(kBatch));
    out.flush();

    const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, ":0007:002A:0085:");
    const QStringList words = vocabulary();
    struct Case {
        QString what;
        QString name; // a name prefix joined by AND, when not empty
        QString content;
    };
    const QList<Case> cases{
        {"a common word", {}, words[0]},
        {"a rare word", {}, words[7000]},
        {"two words", {}, words[1] + ' ' + words[40]},
        {"a phrase", {}, '"' + kPhrase + '"'},
        {"a prefix", {}, words[2].left(4) + '*'},
        {"a word AND a name prefix", "Invoice", words[3]},
    };
    double worst = 0;
    for (const Case& c : cases) {
        const auto conditionsWith = [&](const SearchCondition& content) {
            QList<SearchCondition> out;
            if (!c.name.isEmpty())
                out << SearchCondition{SearchField::Name, SearchOp::StartingWith, c.name, SearchJoiner::And};
            return out << content;
        };
        const QList<SearchCondition> indexed = conditionsWith(contentSearchCondition(db, rights, c.content));
        const QList<SearchCondition> scanned = conditionsWith(likeScanOf(db, c.content));
        int hits = 0, baseHits = 0;
        qint64 snippetNs = 0;
        const double base = median([&] { return search(db, rights, scanned, nullptr); }, 3, &baseHits);
        const double ms = median([&] { return search(db, rights, indexed, &snippetNs); }, 5, &hits);
        worst = std::max(worst, ms);
        out << QStringLiteral(
                   "  %1 (%2): %3 ms (%4 hits, snippets %8 ms); LIKE scan instead: %5 ms (%6 hits); "
                   "ratio %7\n")
                   .arg(c.what, c.content)
                   .arg(ms, 0, 'f', 1)
                   .arg(hits)
                   .arg(base, 0, 'f', 1)
                   .arg(baseHits)
                   .arg(ms / base, 0, 'f', 3)
                   .arg(snippetNs / 5 / 1e6, 0, 'f', 1);
        out.flush();
    }
    // Ten folders of the thousand (a hundredth of the documents) granted to one of the user's
    // groups, as an administrator grants folders: the grant only lists the documents due for new
    // tokens; the common word is found among them meanwhile, and the background worker gives them
    // their tokens afterwards.
    {
        // The condition is made for each search, as the dialog makes it: it looks through the
        // documents due only while any are.
        const auto common = [&] { return QList<SearchCondition>{contentSearchCondition(db, rights, words[0])}; };
        clock.restart();
        DbTransaction transaction(db);
        if (!transaction.isOpen() ||
            !exec(q, QStringLiteral("UPDATE %1 SET SECURITY = ':0007' || SECURITY WHERE FolderID % 100 = 50")
                         .arg(db.table("pages"))) ||
            !transaction.commit())
            return false;
        const double grantMs = clock.nsecsElapsed() / 1e6;
        int dueHits = 0, refreshed = 0;
        const double dueMs = median([&] { return search(db, rights, common(), nullptr); }, 5, &dueHits);
        clock.restart();
        for (int n = 1; n > 0; refreshed += n)
            n = std::max(0, refreshContentTokens(db, 100));
        const double refreshMs = clock.nsecsElapsed() / 1e6;
        int afterHits = 0;
        const double afterMs = median([&] { return search(db, rights, common(), nullptr); }, 5, &afterHits);
        out << QStringLiteral("  %1 pages granted to a group of the user: %2 ms; the common word while "
                              "their documents wait for tokens: %3 ms (%4 hits); their tokens made in the "
                              "background: %5 ms; the common word then: %6 ms (%7 hits)\n")
                   .arg(documents / 100)
                   .arg(grantMs, 0, 'f', 0)
                   .arg(dueMs, 0, 'f', 1)
                   .arg(dueHits)
                   .arg(refreshMs, 0, 'f', 0)
                   .arg(afterMs, 0, 'f', 1)
                   .arg(afterHits);
        out.flush();
        if (refreshed != documents / 100)
            out << "  (" << refreshed << " documents were due)\n";
    }
    // The goal grows with the documents searched, more slowly than they do.
    const double goal = documents > 100000 ? 150 : 50;
    const bool met = worst < goal;
    out << QStringLiteral("  content search goal < %1 ms on %2 documents: %3\n")
               .arg(goal)
               .arg(documents)
               .arg(met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnBothDatabases(argc, argv, "content", 100000, measure);
}
