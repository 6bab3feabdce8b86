#pragma once

#include <QList>
#include <QString>

namespace orvo {

class DbEngine;

// One schema version: the statements (separated by semicolons, "${P}" standing for the table-name
// prefix) that bring a database of the version before it to `version`, one script per dialect.
// Version 1 creates every table on an empty database; each later version is a change of it.
struct SchemaStep {
    int version = 0;
    QString sqlite;
    QString postgresql;
};

// The versions this release knows, from the resources sql/schema_<dialect>.sql (version 1) and
// sql/upgrade_<version>_<dialect>.sql for every later version up to DbEngine::kSchemaVersion.
QList<SchemaStep> schemaSteps();

// Brings the database from its version to the last of `steps`: every step above its version, in
// order, each in a transaction of its own that also records the new version, so a failed step
// leaves the database at the version before it. A step another workstation made meanwhile counts
// as made. False with *error when a step fails.
bool upgradeSchema(DbEngine& db, const QList<SchemaStep>& steps, QString* error);

} // namespace orvo
