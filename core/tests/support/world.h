#pragma once

#include "db_engine.h"

#include <QList>
#include <QString>

namespace orvo::test {

// The rows of a logged-on world written straight into a database, as the programs read them:
// groups with their rights, users with their groups, drawers and folders, and pages, each with its
// group list (":0001:0002:"). A null group list or extension is stored as NULL. Every method
// returns false, after a warning that names the statement's error, when the row is not written.
class World {
public:
    explicit World(const DbEngine& db) : m_db(db) {}

    // A group with its rights, one bit for each right.
    bool addGroup(int id, const QString& name, int acl);
    // A user who logs on with the password (stored as the logon stores it; a null password stores
    // none); `admin` marks an administrator of the accounts.
    bool addUser(int id, const QString& name, const QString& password, const QString& groups,
                 bool admin = false);
    // A folder under its parent; a parent of 0 makes a drawer.
    bool addFolder(int id, int parent, const QString& name, const QString& groups = {});
    // Several folders in the order given, each as addFolder() adds it.
    struct Folder {
        int id = 0, parent = 0;
        QString name, groups;
    };
    bool addFolders(const QList<Folder>& folders);
    // A page of the folder that shows the stored document documentId.
    bool addPage(int id, int folder, int documentId, const QString& name, const QString& ext = {},
                 const QString& groups = {});
    // The folder counter, so that folders made by the programs come after the ones added here.
    bool setLastFolder(int id);
    // Puts the folders and pages in the trash under one new entry, as a deletion marks them; with
    // `trashed` false, clears their marks again, as a restore does.
    bool setTrashed(const QList<int>& folders, const QList<int>& pages, bool trashed = true);

private:
    bool insert(const QString& table, const QString& columns, const QVariantList& values);

    const DbEngine& m_db;
};

} // namespace orvo::test
