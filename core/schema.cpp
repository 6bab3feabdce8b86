#include "schema.h"

#include "db_engine.h"
#include "group_list.h"
#include "password_coder.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace orvo {

QString counterColumn(const QString& counter) {
    static const char* const columns[] = {"LASTFOLDER", "LASTIMAGE", "LASTMSG", "LASTUSER", "LASTGROUP"};
    for (const char* c : columns)
        if (counter.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return QLatin1String(c);
    return {};
}

namespace {

// How a round ended: with the identifiers, with another workstation first (worth another round),
// or with a failure that no retry mends (*why says which).
enum class Round { Taken, Contended, Failed };

// A failed statement: contention for a lock is worth another round; anything else (a lost
// connection, a missing table) ends the attempt at once.
Round failedStatement(const DbEngine& db, const QSqlQuery& q, QString* why) {
    if (db.isLockContention(q.lastError()))
        return Round::Contended;
    *why = q.lastError().text();
    return Round::Failed;
}

// One round: read the first CONTROL row and move its counter on, unless someone else did first.
Round tryTakeId(DbEngine& db, const QString& column, int increment, const SafeIdOptions& options, int* first,
                QString* why) {
    QSqlQuery q = db.query();
    if (!q.exec(
            QStringLiteral("SELECT CTRL_KEY, %1 FROM %2 ORDER BY CTRL_KEY").arg(column, db.table("control"))))
        return failedStatement(db, q, why);
    if (!q.next()) {
        if (q.lastError().isValid())
            return failedStatement(db, q, why);
        *why = QStringLiteral("the CONTROL table has no row");
        return Round::Failed;
    }
    const QVariant key = q.value(0);
    const int value = q.value(1).toInt();
    q.finish();
    if (options.afterRead)
        options.afterRead();
    QSqlQuery u = db.query();
    if (!execBound(u,
                   QStringLiteral("UPDATE %1 SET %2 = ? WHERE CTRL_KEY = ? AND %2 = ?")
                       .arg(db.table("control"), column),
                   {value + increment, key, value}))
        return failedStatement(db, u, why);
    if (u.numRowsAffected() != 1)
        return Round::Contended;
    *first = value;
    return Round::Taken;
}

} // namespace

int GetSafeID(DbEngine& db, const QString& counter, int increment, const SafeIdOptions& options) {
    const QString column = counterColumn(counter);
    if (column.isEmpty())
        throw CounterError("unknown counter " + counter.toStdString());
    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    for (;;) {
        int first = 0;
        QString why;
        const Round round = tryTakeId(db, column, increment, options, &first, &why);
        if (round == Round::Taken) {
            if (options.retries)
                *options.retries = rounds;
            return first;
        }
        if (round == Round::Contended && clock.elapsed() < options.maxWaitMs) {
            ++rounds;
            QThread::msleep(options.retryDelayMs);
            continue;
        }
        if (options.retries)
            *options.retries = rounds;
        if (round == Round::Contended)
            why = QStringLiteral("other workstations kept it busy");
        qCWarning(lcDb).noquote() << "counter" << column << "could not be advanced after" << rounds
                                  << "retries:" << why;
        throw CounterError(
            QStringLiteral("The counter %1 could not be advanced: %2").arg(column, why).toStdString());
    }
}

namespace {

// Makes two workstations that create the initial rows at once do it one after the other: SQLite's
// transaction holds the write lock from its start already, PostgreSQL's takes the CONTROL table's.
bool lockForInitialRows(DbEngine& db, const DbTransaction& transaction) {
    if (!transaction.isOpen()) {
        qCWarning(lcDb).noquote() << "cannot lock the database:" << transaction.error();
        return false;
    }
    if (db.dialect() == Dialect::Sqlite)
        return true;
    QSqlQuery q = db.query();
    if (q.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(db.table("control"))))
        return true;
    qCWarning(lcDb).noquote() << "cannot lock the database:" << q.lastError().text();
    return false;
}

// LASTIMAGE of the first CONTROL row (0 for an empty table) and whether USERS holds anyone.
struct InitialState {
    bool readable = false;
    int lastImage = 0;
    bool hasUsers = false;
    bool complete() const { return lastImage != 0 && hasUsers; }
};

InitialState readInitialState(DbEngine& db) {
    InitialState state;
    QSqlQuery q = db.query();
    if (!q.exec(QStringLiteral("SELECT LASTIMAGE FROM %1 ORDER BY CTRL_KEY").arg(db.table("control"))))
        return state;
    if (q.next())
        state.lastImage = q.value(0).toInt();
    q.finish();
    if (!q.exec(QStringLiteral("SELECT ID FROM %1 LIMIT 1").arg(db.table("users"))))
        return state;
    state.hasUsers = q.next();
    state.readable = true;
    return state;
}

// The ID of the group Admins, created with every right when it is missing; 0 on failure.
int adminsGroup(DbEngine& db) {
    QSqlQuery q = db.query();
    if (!execBound(q, QStringLiteral("SELECT ID FROM %1 WHERE OrvName = ?").arg(db.table("groups")),
                   {"Admins"}))
        return 0;
    if (q.next())
        return q.value(0).toInt();
    const int groupId = GetSafeID(db, "LastGroup", 1);
    if (!execBound(
            q, QStringLiteral("INSERT INTO %1 (ID, OrvName, ACL) VALUES (?, ?, ?)").arg(db.table("groups")),
            {groupId, "Admins", kAllRights}))
        return 0;
    return groupId;
}

} // namespace

bool InitDatabase(DbEngine& db, const QString& adminPassword,
                  const std::function<void(const char*)>& beforeStep) {
    auto step = [&beforeStep](const char* name) {
        if (beforeStep)
            beforeStep(name);
    };
    if (readInitialState(db).complete())
        return true;
    DbTransaction transaction(db);
    if (!lockForInitialRows(db, transaction))
        return false;
    // Looked at again under the lock: another workstation may have finished meanwhile.
    const InitialState state = readInitialState(db);
    if (!state.readable)
        return false;
    if (state.complete())
        return true;

    QSqlQuery q = db.query();
    step("control");
    if (state.lastImage == 0 &&
        !execBound(q,
                   QStringLiteral(
                       "INSERT INTO %1 (NFOLDERS, LASTFOLDER, NIMAGES, LASTIMAGE, LASTUSER, LASTGROUP, "
                       "LASTMSG, LASTMSGFOLDER, TYPE_GRAPHICS, TYPE_OLE, TYPE_MM, TYPE_INTERNET, TYPE_TEXT) "
                       "VALUES (1, 1, 1, 1, 1, 1, 1, 1, ?, ?, ?, ?, ?)")
                       .arg(db.table("control")),
                   {typelists::kGraphics, typelists::kOle, typelists::kMultimedia, typelists::kInternet,
                    typelists::kText}))
        return false;

    // A database whose first logon broke off before its administrator existed is completed here;
    // one whose users were all removed later would lock everyone out just the same.
    step("group");
    const int groupId = adminsGroup(db);
    if (groupId == 0)
        return false;
    const QString groupList = GroupList::of({groupId}).toString();
    if (!execBound(q, QStringLiteral("SELECT ID FROM %1 WHERE OrvName = ?").arg(db.table("users")),
                   {"admin"}))
        return false;
    if (!q.next()) {
        step("user");
        const int userId = GetSafeID(db, "LastUser", 1);
        if (!execBound(
                q,
                QStringLiteral("INSERT INTO %1 (ID, OrvName, Password, Groups, Admin) VALUES (?, ?, ?, ?, ?)")
                    .arg(db.table("users")),
                {userId, "admin", hashPassword(adminPassword), groupList, "Y"}))
            return false;
    }
    step("commit");
    return transaction.commit();
}

} // namespace orvo
