/*
 * Loads the versioned SQL scripts from Qt resources and applies them to a database in version
 * order. schemaSteps builds the list of steps, and upgradeSchema walks it, skipping any version at
 * or below db.schemaVersion(). Each remaining step goes to runStep, which splits the script for
 * the database's dialect into statements with the table prefix filled in. It runs them in one
 * DbTransaction and inserts the version into orvo_schema before committing. A failed step is
 * checked again against the stored version, so a step another connection made at the same moment
 * counts as done.
 */
#include "schema_upgrade.h"

#include "db_engine.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace orvo {

namespace {

// A missing resource is logged and yields an empty string, which runStep then reports as a version
// with no statements.
QString resourceText(const QString& name) {
    QFile f(":/sql/" + name);
    if (!f.open(QIODevice::ReadOnly)) {
        qCCritical(lcDb) << "missing schema resource" << name;
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// The statements of a script for this database: prefix put in, comment lines dropped.
QStringList statements(const DbEngine& db, QString script) {
    script.replace("${P}", db.prefix());
    QStringList lines = script.split('\n');
    // Whole comment lines are dropped before splitting, so a semicolon inside a "--" line cannot
    // end a statement; a comment after code on the same line stays.
    lines.removeIf([](const QString& l) { return l.trimmed().startsWith("--"); });
    // A semicolon ends a statement except inside a dollar-quoted body or a trigger's BEGIN ... END.
    static const QRegularExpression triggerBody(QStringLiteral("^CREATE\\s+TRIGGER\\b.*\\bBEGIN\\b"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bodyEnd(QStringLiteral("\\bEND$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString stmt;
    // Splits at every semicolon and puts one back while a body is open. For example, "CREATE
    // TRIGGER t ... BEGIN UPDATE x SET a=1; END;" gives the pieces "...BEGIN UPDATE x SET a=1", "
    // END" and "". The first matches triggerBody with no END, so ';' is restored and the next
    // piece is joined to it. The joined text ends in END and is emitted whole, and the empty last
    // piece is skipped.
    for (const QString& piece : lines.join('\n').split(';')) {
        stmt += piece;
        const QString t = stmt.trimmed();
        // An odd number of "$$" means a dollar-quoted body has been opened but not yet closed.
        const bool open = t.count(QLatin1String("$$")) % 2 != 0 ||
                          (triggerBody.match(t).hasMatch() && !bodyEnd.match(t).hasMatch());
        if (open) {
            stmt += ';';
            continue;
        }
        if (!t.isEmpty())
            out << t;
        stmt.clear();
    }
    return out;
}

bool runStep(DbEngine& db, const SchemaStep& step, QString* error) {
    // Any dialect other than Sqlite takes the PostgreSQL script.
    QStringList todo = statements(db, db.dialect() == Dialect::Sqlite ? step.sqlite : step.postgresql);
    if (todo.isEmpty()) {
        if (error)
            *error =
                QStringLiteral("schema version %1 has no statements for this database").arg(step.version);
        return false;
    }
    // An owner's schema must exist before its tables on PostgreSQL.
    if (step.version == 1 && !db.prefix().isEmpty() && db.dialect() == Dialect::Postgresql)
        todo.prepend(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(db.prefix().chopped(1)));
    // The statements and the version record share this transaction, so the version row is written
    // only together with the step's changes.
    DbTransaction transaction(db);
    if (!transaction.isOpen()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    QSqlQuery q = db.query();
    for (const QString& stmt : todo) {
        if (!q.exec(stmt)) {
            if (error)
                *error = QStringLiteral("schema version %1: %2").arg(step.version).arg(q.lastError().text());
            qCWarning(lcDb).noquote()
                << "schema version" << step.version << "failed:" << q.lastError().text() << "in" << stmt;
            q.finish();
            return false;
        }
    }
    // The version row is inserted only after every statement has succeeded; a failed insert or
    // commit is reported as an unrecorded version.
    if (!execBound(q, QStringLiteral("INSERT INTO %1 (VERSION) VALUES (?)").arg(db.table("orvo_schema")),
                   {step.version}) ||
        !transaction.commit()) {
        if (error)
            *error = QStringLiteral("schema version %1 could not be recorded").arg(step.version);
        return false;
    }
    qCInfo(lcDb) << "database schema now at version" << step.version;
    return true;
}

} // namespace

// Version 1 is the full schema, and 2 up to kSchemaVersion are upgrades. With kSchemaVersion 3 the
// list is 1, 2, 3 and needs the upgrade_2_* and upgrade_3_* resources.
QList<SchemaStep> schemaSteps() {
    QList<SchemaStep> steps{{1, resourceText("schema_sqlite.sql"), resourceText("schema_postgresql.sql")}};
    for (int v = 2; v <= DbEngine::kSchemaVersion; ++v)
        steps.append({v, resourceText(QStringLiteral("upgrade_%1_sqlite.sql").arg(v)),
                      resourceText(QStringLiteral("upgrade_%1_postgresql.sql").arg(v))});
    return steps;
}

bool upgradeSchema(DbEngine& db, const QList<SchemaStep>& steps, QString* error) {
    for (const SchemaStep& step : steps) {
        // The version is read again before each step, so it reflects both the steps made here and
        // any made elsewhere.
        if (db.schemaVersion() >= step.version)
            continue;
        QString stepError;
        // The step's error is kept apart and passed on only if the stored version shows the step
        // really was not made.
        if (runStep(db, step, &stepError))
            continue;
        // Another workstation may have made the same step at the same moment.
        if (db.schemaVersion() >= step.version)
            continue;
        if (error)
            *error = stepError;
        return false;
    }
    return true;
}

} // namespace orvo
