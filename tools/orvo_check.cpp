// orvo_check: the consistency check of the stored documents, for the administrator. Opens the
// database as the programs do (ORVO_ORA.INI [DBase]), removes orphaned documents and versions,
// versions whose store never completed and the working directories of programs that have ended,
// repairs reference counts, names pages whose document is missing and deletes for good what has
// stayed in the trash longer than its retention. Everything it changes also goes into the log.
#include "audit.h"
#include "config_paths.h"
#include "consistency.h"
#include "db_engine.h"
#include "log_file.h"
#include "odbc_aliases.h"
#include "orvo_config.h"
#include "table_prefix.h"
#include "trash_purge.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

using namespace orvo;

namespace {

constexpr int kExitClean = 0;    // the check ran; nothing is left that needs attention
constexpr int kExitProblems = 1; // the check could not run or complete, or left problems it cannot repair
constexpr int kExitUsage = 2;

const char* const kHelp =
    "Usage: orvo_check [--help]\n"
    "Checks the stored documents of the database that ORVO_ORA.INI names ([DBase] ODBC, UserID,\n"
    "Password, OWNER):\n"
    "  - removes stored documents that no page refers to, and versions whose document is gone,\n"
    "    once they are older than two days (younger ones may be a store in progress);\n"
    "  - removes versions that never received their date (a check-in that was cut off), once they\n"
    "    are older than two days;\n"
    "  - removes the working directories in the data root's Temp of programs that have ended\n"
    "    (killed or crashed), unless a running program still holds one of their files open;\n"
    "  - sets reference counts to the number of pages that refer to the document;\n"
    "  - lists pages whose stored document is missing (they are left as they are);\n"
    "  - deletes for good the pages and folders that have stayed in the trash longer than its\n"
    "    retention (Setup; all of them when the trash is off), with the documents no page uses any more.\n"
    "Exit status: 0 nothing left to do, 1 the check failed or found what it cannot repair,\n"
    "2 wrong usage.\n";

// On a terminal only the failures reach stderr; the log file receives everything.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "orvo_check: %s\n", qPrintable(message));
}

// One line of the summary: what, how many, and which.
void summary(const char* what, const QStringList& which) {
    std::printf("%s: %lld%s%s\n", what, qlonglong(which.size()), which.isEmpty() ? "" : " ",
                qPrintable(which.join(' ')));
}

QStringList numbers(const QList<int>& ids) {
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    paths::useOwnerOnlyFiles();
    odbc::pinUserIniPath(); // the data sources the programs see
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args == QStringList{"--help"} || args == QStringList{"-h"}) {
        std::fputs(kHelp, stdout);
        return kExitClean;
    }
    if (!args.isEmpty()) {
        std::fprintf(stderr, "orvo_check: unknown argument %s (see --help)\n", qPrintable(args.first()));
        return kExitUsage;
    }
    qInstallMessageHandler(quietHandler);
    installLogFile("orvo_check");

    const IniFile ini = configIni();
    const DbaseSettings dbase = DbaseSettings::read(ini);
    bool ownerValid = false;
    const QString prefix = prefixFromOwner(dbase.owner, &ownerValid);
    if (!ownerValid) {
        std::fprintf(stderr, "orvo_check: [DBase] OWNER is not a valid name\n");
        return kExitProblems;
    }
    DbEngine db("orvo_check");
    QString error;
    if (!db.open(dbase.alias, dbase.userId, dbase.password, prefix, &error)) {
        std::fprintf(stderr, "orvo_check: cannot open %s: %s\n", qPrintable(dbase.alias), qPrintable(error));
        return kExitProblems;
    }
    const QStringList workDirs = removeAbandonedWorkDirs(Workspace::at(dataRootOf(ini)).temp);
    const bool terminal = isatty(STDERR_FILENO);
    const ConsistencyReport report = checkConsistency(db, [terminal](int done, int steps) {
        if (terminal)
            std::fprintf(stderr, "\rchecking: step %d of %d%s", done, steps, done == steps ? "\n" : "");
    });
    summary("stored documents removed", numbers(report.documentsRemoved));
    summary("versions removed", report.versionsRemoved);
    summary("undated versions removed", report.undatedRemoved);
    summary("reference counts repaired", numbers(report.countsRepaired));
    summary("pages without their document", numbers(report.pagesWithoutDocument));
    summary("working directories removed", workDirs);
    // The trash goes after the check, so that counts it repaired are the ones the purge takes from.
    AuditTrail audit;
    audit.open(&db);
    audit.setUser(0, QStringLiteral("orvo_check"));
    const PurgeReport purged = purgeExpiredTrash(db, audit, QDateTime::currentDateTime());
    std::printf("trash entries deleted for good: %d\n", purged.entries);
    if (!purged.completed)
        std::fprintf(stderr, "orvo_check: %d trash entries could not be deleted; see the log\n", purged.left);
    if (!report.completed) {
        std::fprintf(stderr,
                     "orvo_check: the check did not complete; see the log for the failed statement\n");
        return kExitProblems;
    }
    return report.pagesWithoutDocument.isEmpty() && purged.completed ? kExitClean : kExitProblems;
}
