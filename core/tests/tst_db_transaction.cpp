#include "db_engine.h"
#include "test_env.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <optional>

using namespace orvo;

// The one guard of every writing transaction, on SQLite and PostgreSQL: what stays of its work
// however it ends, savepoints when one is opened inside another, and a begin or commit the
// database refuses.
class TstDbTransaction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() {
        m_other.reset();
        m_db.reset();
        m_env.reset();
    }

    void keepsOnlyWhatWasCommitted_data() {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("kept");
        for (const QString& d : test::TestEnv::dialects()) {
            QTest::newRow(qPrintable(d + ":committed")) << d << "commit" << true;
            QTest::newRow(qPrintable(d + ":left at the end of its scope")) << d << "scope" << false;
            QTest::newRow(qPrintable(d + ":rolled back, then committed")) << d << "rollback" << false;
        }
    }
    void keepsOnlyWhatWasCommitted() {
        QFETCH(QString, dialect);
        QFETCH(QString, ending);
        QFETCH(bool, kept);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        {
            DbTransaction transaction(*m_db);
            QVERIFY(transaction.isOpen());
            QVERIFY(note(1));
            if (ending == "commit")
                QVERIFY(transaction.commit());
            if (ending == "rollback") {
                transaction.rollback();
                QVERIFY(!transaction.isOpen());
                QVERIFY(!transaction.commit());
            }
        }
        QCOMPARE(notes(*m_other), kept ? QList<int>{1} : QList<int>{});
        // Whatever the ending, the connection is out of the transaction: the next one is an
        // outermost one again, whose commit another connection sees.
        DbTransaction next(*m_db);
        QVERIFY(next.isOpen());
        QVERIFY(note(2));
        QVERIFY(next.commit());
        QVERIFY(notes(*m_other).contains(2));
    }

    // A writer opens its own transaction whether or not its caller has one: inside another it is
    // a savepoint, whose rollback undoes its own work only and whose commit leaves the work to
    // the outer one.
    void oneInsideAnotherIsASavepoint_data() {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QList<int>>("kept");
        for (const QString& d : test::TestEnv::dialects()) {
            QTest::newRow(qPrintable(d + ":both committed")) << d << "commit" << true << QList<int>{1, 2};
            QTest::newRow(qPrintable(d + ":inner rolled back")) << d << "scope" << true << QList<int>{1};
            // PostgreSQL refuses every statement of a transaction after a failed one, up to the
            // savepoint's rollback.
            QTest::newRow(qPrintable(d + ":a statement failed inside"))
                << d << "fail" << true << QList<int>{1};
            QTest::newRow(qPrintable(d + ":outer rolled back")) << d << "commit" << false << QList<int>{};
        }
    }
    void oneInsideAnotherIsASavepoint() {
        QFETCH(QString, dialect);
        QFETCH(QString, inner);
        QFETCH(bool, outerCommits);
        QFETCH(QList<int>, kept);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        DbTransaction outer(*m_db);
        QVERIFY(outer.isOpen());
        QVERIFY(note(1));
        {
            DbTransaction nested(*m_db);
            QVERIFY(nested.isOpen());
            QVERIFY(note(2));
            if (inner == "fail")
                QVERIFY(!m_db->query().exec("INSERT INTO no_such_table VALUES (1)"));
            if (inner == "commit")
                QVERIFY(nested.commit());
        }
        // Nothing is visible elsewhere before the outer commit.
        QCOMPARE(notes(*m_other), QList<int>{});
        QVERIFY(note(3));
        if (outerCommits) {
            QVERIFY2(outer.commit(), qPrintable(outer.error()));
            kept << 3;
        } else {
            outer.rollback();
        }
        QCOMPARE(notes(*m_other), kept);
    }

    // A transaction that cannot begin says why and writes nothing; the next one begins afresh.
    void aBeginRefusedIsAnError_data() { test::TestEnv::addDialectRows(); }
    void aBeginRefusedIsAnError() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        QSqlQuery q = m_db->query();
        std::optional<DbTransaction> otherWrites;
        if (dialect == "sqlite") {
            // Another workstation holds the write lock, and this one does not wait for it.
            QVERIFY(q.exec("PRAGMA busy_timeout = 0"));
            otherWrites.emplace(*m_other);
            QVERIFY(otherWrites->isOpen());
        } else {
            // The connection is lost.
            QVERIFY(q.exec("SELECT pg_backend_pid()") && q.next());
            const int pid = q.value(0).toInt();
            q.finish();
            QSqlQuery admin = m_other->query();
            QVERIFY(execBound(admin, "SELECT pg_terminate_backend(?)", {pid}));
        }
        {
            DbTransaction refused(*m_db);
            QVERIFY(!refused.isOpen());
            QVERIFY2(!refused.error().trimmed().isEmpty(), "no reason given");
            QVERIFY(!refused.commit());
        }
        if (dialect != "sqlite")
            return;
        otherWrites.reset();
        // Not taken for a savepoint inside the one that never began.
        DbTransaction next(*m_db);
        QVERIFY(next.isOpen());
        QVERIFY(note(1));
        QVERIFY(next.commit());
        QCOMPARE(notes(*m_other), QList<int>{1});
    }

    // A commit the database refuses (a deferred check that fails) rolls the work back and leaves
    // the connection free for the next transaction.
    void aCommitRefusedRollsBack_data() { test::TestEnv::addDialectRows(); }
    void aCommitRefusedRollsBack() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("CREATE TABLE parent (k INTEGER PRIMARY KEY)"));
        QVERIFY(q.exec("CREATE TABLE child (k INTEGER REFERENCES parent (k) DEFERRABLE INITIALLY DEFERRED)"));
        if (dialect == "sqlite")
            QVERIFY(q.exec("PRAGMA foreign_keys = ON"));
        {
            DbTransaction transaction(*m_db);
            QVERIFY(transaction.isOpen());
            QVERIFY(note(1));
            QVERIFY(q.exec("INSERT INTO child (k) VALUES (7)")); // no such parent
            QVERIFY(!transaction.commit());
            QVERIFY(!transaction.isOpen());
            QVERIFY2(!transaction.error().trimmed().isEmpty(), "no reason given");
        }
        QCOMPARE(notes(*m_other), QList<int>{});
        DbTransaction next(*m_db);
        QVERIFY2(next.isOpen(), qPrintable(next.error()));
        QVERIFY(note(2));
        QVERIFY(next.commit());
        QCOMPARE(notes(*m_other), QList<int>{2});
    }

private:
    // A fresh database with a table of notes, and a second connection to it, as another
    // workstation has.
    void open(const QString& dialect) {
        m_env = std::make_unique<test::TestEnv>();
        m_db = std::make_unique<DbEngine>("transaction-test");
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QVERIFY(m_db->query().exec("CREATE TABLE notes (k INTEGER)"));
        m_other = std::make_unique<DbEngine>("transaction-other");
        QString error;
        QVERIFY2(m_other->open(m_db->alias(), "orvo", "KQZT", QString(), &error), qPrintable(error));
    }
    bool note(int k) {
        QSqlQuery q = m_db->query();
        return execBound(q, "INSERT INTO notes (k) VALUES (?)", {k});
    }
    static QList<int> notes(const DbEngine& db) {
        QList<int> out;
        QSqlQuery q = db.query();
        if (q.exec("SELECT k FROM notes ORDER BY k"))
            while (q.next())
                out << q.value(0).toInt();
        return out;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db, m_other;
};

QTEST_GUILESS_MAIN(TstDbTransaction)
#include "tst_db_transaction.moc"
