/*
 * Hands out identifiers from the counter columns of the CONTROL table and seeds a new database.
 * GetSafeID maps the counter name to a known column, then repeats a round of read followed by
 * conditional update until one round succeeds or the time limit passes. InitDatabase writes the
 * CONTROL row and then uses GetSafeID to number the Admins group and the admin user.
 */
#include "schema.h"

#include "db_engine.h"
#include "password_coder.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QThread>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace orvo {

// Returns the column's canonical upper-case name, so only these five names ever reach the SQL
// text.
QString counterColumn(const QString& counter) {
    static const char* const columns[] = {"LASTFOLDER", "LASTIMAGE", "LASTMSG", "LASTUSER", "LASTGROUP"};
    for (const char* c : columns)
        if (counter.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return QLatin1String(c);
    return {};
}

namespace {

// One round: read the first CONTROL row and move its counter on, unless someone else did first.
bool tryTakeId(DbEngine& db, const QString& column, int increment, const SafeIdOptions& options, int* first) {
    QSqlQuery q = db.query();
    if (!q.exec(QStringLiteral("SELECT CTRL_KEY, %1 FROM %2 ORDER BY CTRL_KEY")
                    .arg(column, db.table("control"))) ||
        !q.next())
        return false;
    const QVariant key = q.value(0);
    const int value = q.value(1).toInt();
    // Releases the read's result set before the update is issued.
    q.finish();
    if (options.afterRead)
        options.afterRead();
    QSqlQuery u = db.query();
    // Compare-and-set: the row changes only if the counter still holds the value that was read.
    // With 41 read and increment 3, the counter becomes 44 and 41 is returned, reserving 41 to 43.
    if (!execBound(u,
                   QStringLiteral("UPDATE %1 SET %2 = ? WHERE CTRL_KEY = ? AND %2 = ?")
                       .arg(db.table("control"), column),
                   {value + increment, key, value}))
        return false;
    // Zero affected rows means another writer moved the counter between the read and the update.
    if (u.numRowsAffected() != 1)
        return false;
    *first = value;
    return true;
}

} // namespace

int GetSafeID(DbEngine& db, const QString& counter, int increment, const SafeIdOptions& options) {
    const QString column = counterColumn(counter);
    if (column.isEmpty())
        throw CounterError("unknown counter " + counter.toStdString());
    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    // A failed read, such as a missing CONTROL row or a lost connection, also loops, so it ends in
    // CounterError once maxWaitMs has passed. retries receives 0 when the first round succeeds.
    for (;;) {
        int first = 0;
        if (tryTakeId(db, column, increment, options, &first)) {
            if (options.retries)
                *options.retries = rounds;
            return first;
        }
        ++rounds;
        if (clock.elapsed() >= options.maxWaitMs) {
            if (options.retries)
                *options.retries = rounds;
            qCWarning(lcDb) << "counter" << column << "could not be advanced after" << rounds << "rounds";
            throw CounterError(QStringLiteral("The counter %1 could not be advanced; the database may be "
                                              "unreachable or its CONTROL row missing.")
                                   .arg(column)
                                   .toStdString());
        }
        QThread::msleep(options.retryDelayMs);
    }
}

bool InitDatabase(DbEngine& db, const QString& adminPassword) {
    QSqlQuery q = db.query();
    const QString control = db.table("control");
    if (!q.exec(QStringLiteral("SELECT LASTIMAGE FROM %1 ORDER BY CTRL_KEY").arg(control)))
        return false;
    // Only a missing row or a LASTIMAGE of 0 counts as empty. The row written below sets LASTIMAGE
    // to 1, so a second call returns here.
    if (q.next() && q.value(0).toInt() != 0)
        return true;
    q.finish();

    if (!execBound(q,
                   QStringLiteral(
                       "INSERT INTO %1 (NFOLDERS, LASTFOLDER, NIMAGES, LASTIMAGE, LASTUSER, LASTGROUP, "
                       "LASTMSG, LASTMSGFOLDER, TYPE_GRAPHICS, TYPE_OLE, TYPE_MM, TYPE_INTERNET, TYPE_TEXT) "
                       "VALUES (1, 1, 1, 1, 1, 1, 1, 1, ?, ?, ?, ?, ?)")
                       .arg(control),
                   {typelists::kGraphics, typelists::kOle, typelists::kMultimedia, typelists::kInternet,
                    typelists::kText}))
        return false;

    const int groupId = GetSafeID(db, "LastGroup", 1);
    // With the counter starting at 1, the first group is 1 and its list is ":0001:"; numbers
    // longer than four digits are not cut.
    const QString groupList = ':' + QString::number(groupId).rightJustified(4, '0') + ':';

    if (!execBound(q, QStringLiteral("SELECT ID FROM %1 WHERE OrvName = ?").arg(db.table("groups")),
                   {"Admins"}))
        return false;
    // The group and the user are inserted only when no row with that name exists, so a run that
    // stopped part way is completed.
    if (!q.next()) {
        if (!execBound(
                q,
                QStringLiteral("INSERT INTO %1 (ID, OrvName, ACL) VALUES (?, ?, ?)").arg(db.table("groups")),
                {groupId, "Admins", kAllRights}))
            return false;
    }
    if (!execBound(q, QStringLiteral("SELECT ID FROM %1 WHERE OrvName = ?").arg(db.table("users")),
                   {"admin"}))
        return false;
    if (!q.next()) {
        const int userId = GetSafeID(db, "LastUser", 1);
        if (!execBound(
                q,
                QStringLiteral("INSERT INTO %1 (ID, OrvName, Password, Groups, Admin) VALUES (?, ?, ?, ?, ?)")
                    .arg(db.table("users")),
                {userId, "admin", hashPassword(adminPassword), groupList, "Y"}))
            return false;
    }
    return true;
}

} // namespace orvo
