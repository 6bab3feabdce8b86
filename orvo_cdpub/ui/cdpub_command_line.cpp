/*
 * Publishes from the command line without a window. It parses the options, logs an administrator
 * on, and resolves each --folder path in the folder tree into a PublicationSelection. It then
 * publishes on the calling thread with a cancel flag that SIGINT and SIGTERM raise. Every failure
 * before publishing returns the usage status. Afterwards failed documents go to the error output,
 * written files go to standard output, and the exit status tells a complete run from one with
 * failures or an interruption.
 */
#include "cdpub_command_line.h"

#include "cli_session.h"
#include "export_documents.h"
#include "folder_tree.h"
#include "publisher.h"

#include <QDir>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace orvo {

namespace {

const char* const kProgram = "orvo_cdpub";

const char* const kHelp =
    "Usage: orvo_cdpub [--alias NAME] --user NAME --folder PATH [--subfolders] [--quality N]\n"
    "                  [--exclude-keyword TEXT]... [--exclude-description TEXT]... --to DIR\n"
    "Publishes folders with their documents into DIR for the offline viewer, as \"Publish CD\" does\n"
    "in the window: images as JPEG files with their annotations, other documents as they are stored.\n"
    "Without options the window opens.\n"
    "  --alias NAME      the data source (default: the one the configuration file names)\n"
    "  --user NAME       an administrator; the password comes from the environment variable\n"
    "                    ORVO_PASSWORD or the first line of standard input, never the command line\n"
    "  --folder PATH     a folder to publish (drawer and folders, \"/\" between); may be repeated\n"
    "  --subfolders      publish every folder below the given ones too\n"
    "  --quality N       JPEG quality of the images, 10 to 90 in steps of 10 (default 50)\n"
    "  --exclude-keyword TEXT, --exclude-description TEXT\n"
    "                    leave out documents whose keywords or description contain TEXT (case counts)\n"
    "  --to DIR          the publication directory (made when missing); its tables are replaced\n"
    "Exit status: 0 everything published, 1 some documents not published (each named on stderr) or\n"
    "interrupted, 2 wrong usage, log-on failed, a folder unknown or the directory unusable.\n";

// conditions holds the exclusion texts already combined with their prefixes, in the order given;
// quality starts at the selection's default.
struct Options {
    QString alias, user, to;
    QStringList folders, conditions;
    bool subfolders = false;
    int quality = PublicationSelection::kDefaultQuality;
};

// Stops at the first bad argument with error set. Only --subfolders takes no value. A value is
// simply the next argument, so "--to --subfolders" takes "--subfolders" as the directory. Repeated
// --alias, --user or --to keep the last value, while --folder and the exclude options add up.
std::optional<Options> parse(const QStringList& args, QString* error) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == "--subfolders") {
            o.subfolders = true;
            continue;
        }
        static const QStringList withValue{"--alias",
                                           "--user",
                                           "--folder",
                                           "--to",
                                           "--quality",
                                           "--exclude-keyword",
                                           "--exclude-description"};
        if (!withValue.contains(a)) {
            *error = (a.startsWith("--") ? "unknown option " : "unexpected argument ") + a + " (see --help)";
            return std::nullopt;
        }
        // A missing or empty value is refused here, before any option-specific handling.
        if (i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
            *error = a + " needs a value";
            return std::nullopt;
        }
        const QString& v = args.at(++i);
        if (a == "--alias")
            o.alias = v;
        else if (a == "--user")
            o.user = v;
        else if (a == "--folder")
            o.folders << v;
        else if (a == "--to")
            o.to = v;
        else if (a == "--exclude-keyword")
            o.conditions << PublicationSelection::kKeywordPrefix + v;
        else if (a == "--exclude-description")
            o.conditions << PublicationSelection::kDescriptionPrefix + v;
        else {
            bool ok = false;
            o.quality = v.toInt(&ok);
            // E.g. "abc" fails the conversion, "100" the range and "25" the step check.
            if (!ok || o.quality < PublicationSelection::kMinQuality ||
                o.quality > PublicationSelection::kMaxQuality ||
                o.quality % PublicationSelection::kQualityStep) {
                *error = "--quality takes 10, 20, ... 90, not " + v;
                return std::nullopt;
            }
        }
    }
    // Required options are checked after the loop, so they may come in any order.
    if (o.user.isEmpty() || o.folders.isEmpty() || o.to.isEmpty()) {
        *error = "--user, --folder and --to are needed (see --help)";
        return std::nullopt;
    }
    return o;
}

// Atomic so the signal handler can set it and the publishing loop can read it.
std::atomic_bool g_interrupted = false;

void interrupt(int) {
    g_interrupted = true;
}

} // namespace

int runCommandLine(const QStringList& args) {
    int exitCode = cli::kExitUsage;
    // When begin returns nothing, exitCode holds the status it chose, kExitUsage unless it set
    // another.
    const auto start = cli::begin<Options>(kProgram, kHelp, args, parse, &exitCode);
    if (!start)
        return exitCode;
    const Options* const options = &start->options;
    QString error;
    cli::Session session;
    AppContext& ctx = session.ctx;
    if (!cli::logOn(session, options->alias, options->user, start->password, &error, true)) {
        cli::error(kProgram, error);
        return cli::kExitUsage;
    }
    bool read = false;
    // Unlike the window, which only warns, an unreadable folder table ends the run.
    const QVector<FolderRow> rows = FolderTree::loadFolders(ctx.db, &read);
    if (!read) {
        cli::error(kProgram, QStringLiteral("the folders cannot be read"));
        return cli::kExitUsage;
    }
    const FolderTree tree = FolderTree::build(rows);
    PublicationSelection selection;
    for (const QString& path : options->folders) {
        // Every path is resolved before anything is published, so the first unknown one stops the
        // run with nothing written.
        const std::optional<FolderRow> folder = folderByPath(tree, path, &error);
        if (!folder) {
            cli::error(kProgram, error);
            return cli::kExitUsage;
        }
        // Overlap between the given folders is left to the selection's add methods.
        if (options->subfolders)
            selection.addSubTree(tree, folder->id);
        else
            selection.addFolder(tree, folder->id);
    }
    selection.setConditions(options->conditions);
    selection.setQuality(options->quality);

    // An interrupt stops the files as the window's Cancel does; the tables are still completed.
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    Publisher publisher(ctx.db, ctx.audit, ctx.user, ctx.workspace);
    const PublishResult r =
        publisher.publish(selection, options->to, g_interrupted, [](const PublishProgress& p) {
            if (p.documents > 0)
                cli::progress(qPrintable(p.label), p.document, p.documents);
        });
    // A run that could not write its tables is reported with the usage status, as the help text's
    // "directory unusable" says.
    if (!r.ok) {
        cli::error(kProgram, r.error);
        return cli::kExitUsage;
    }
    for (const QString& f : r.failed)
        cli::error(kProgram, f);
    // Paths are printed with the platform's separators, one per line.
    for (const QString& w : r.written)
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(w)));
    if (r.cancelled)
        cli::error(kProgram,
                   QStringLiteral("interrupted: the tables are complete, later documents were not written"));
    cli::summary(kProgram, publicationSummary(r, options->to));
    // E.g. a run with one failed document returns kExitRefused even though its tables are
    // complete.
    return r.failed.isEmpty() && !r.cancelled ? cli::kExitDone : cli::kExitRefused;
}

} // namespace orvo
