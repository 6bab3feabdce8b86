/*
 * Writes test rows straight into database tables through DbEngine, building each insert from a
 * column list and one bound placeholder per value. orNull turns a null QString into a typed null
 * QVariant, so the column gets NULL rather than an empty string. setTrashed first inserts a trash
 * entry and takes the ID that comes back. It then points each listed folder and page at that
 * entry; with trashed false the same updates store a null ID instead.
 */
#include "world.h"

#include "password_coder.h"

#include <QDateTime>
#include <QSqlQuery>

namespace orvo::test {

namespace {
QVariant orNull(const QString& text) {
    // A QVariant that carries the QString type but no value binds as SQL NULL, while an empty but
    // non-null string is stored as an empty string.
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}
} // namespace

bool World::addGroup(int id, const QString& name, int acl) {
    return insert("groups", "ID, OrvName, ACL", {id, name, acl});
}

bool World::addUser(int id, const QString& name, const QString& password, const QString& groups, bool admin) {
    return insert("users", "ID, OrvName, Password, Groups, Admin",
                  {id, name, password.isNull() ? orNull(password) : QVariant(hashPassword(password)),
                   orNull(groups), admin ? "Y" : "N"});
}

bool World::addFolder(int id, int parent, const QString& name, const QString& groups) {
    return insert("folders", "ID, ParentID, OrvName, SECURITY", {id, parent, name, orNull(groups)});
}

bool World::addFolders(const QList<Folder>& folders) {
    // Stops at the first folder that fails, and the folders before it stay written.
    for (const Folder& f : folders)
        if (!addFolder(f.id, f.parent, f.name, f.groups))
            return false;
    return true;
}

bool World::addPage(int id, int folder, int documentId, const QString& name, const QString& ext,
                    const QString& groups) {
    return insert("pages", "PAGEID, FolderID, LinkPageID, OrvName, Ext, SECURITY",
                  {id, folder, documentId, name, orNull(ext), orNull(groups)});
}

bool World::setLastFolder(int id) {
    QSqlQuery q = m_db.query();
    return execBound(q, QStringLiteral("UPDATE %1 SET LASTFOLDER = ?").arg(m_db.table("control")), {id});
}

bool World::setTrashed(const QList<int>& folders, const QList<int>& pages, bool trashed) {
    QSqlQuery q = m_db.query();
    // Starts as a typed null int, so with trashed false the updates below set TRASHID to NULL.
    QVariant entry(QMetaType::fromType<int>());
    if (trashed) {
        if (!execBound(q,
                       QStringLiteral("INSERT INTO %1 (KIND, FOLDERID, OrvName, DELETED_BY, DELETED_AT) "
                                      "VALUES (1, ?, 'deleted', 'clerk', ?) RETURNING ID")
                           .arg(m_db.table("trash")),
                       {folders.value(0), QDateTime::currentDateTime()}) ||
            !q.next())
            return false;
        entry = q.value(0);
        // finish() releases the RETURNING result before the same query object runs the updates.
        q.finish();
    }
    const auto mark = [&](const char* table, const char* key, const QList<int>& ids) {
        for (int id : ids)
            if (!execBound(
                    q, QStringLiteral("UPDATE %1 SET TRASHID = ? WHERE %2 = ?").arg(m_db.table(table), key),
                    {entry, id}) ||
                q.numRowsAffected() != 1)
                return false;
        return true;
    };
    // Pages are marked only if every folder succeeded, and nothing already marked is undone on
    // failure.
    return mark("folders", "ID", folders) && mark("pages", "PAGEID", pages);
}

bool World::insert(const QString& table, const QString& columns, const QVariantList& values) {
    QStringList marks;
    // There is one placeholder per value, so three values give "?, ?, ?" after the join.
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q = m_db.query();
    return execBound(
        q,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_db.table(table), columns, marks.join(", ")),
        values);
}

} // namespace orvo::test
