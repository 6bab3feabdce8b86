// orvo_import: imports files into a folder as the Archive dialog does, from a script, a scheduled
// job or a watched directory.
#include "archive_label_folders.h"
#include "capture_options.h"
#include "cli_session.h"
#include "content_queue.h"
#include "content_reader.h"
#include "db_engine.h"
#include "depot.h"
#include "document_type.h"
#include "export_documents.h"
#include "folder_tree.h"
#include "import_library_output.h"
#include "import_pipeline.h"
#include "import_preparation.h"
#include "import_watch.h"
#include "importer.h"
#include "message_catalog.h"
#include "ocr_engine.h"
#include "odbc_aliases.h"
#include "orvo_config.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

using namespace orvo;

namespace {

const char* const kProgram = "orvo_import";

const char* const kHelp =
    "Usage: orvo_import [--alias NAME] --user NAME --folder \"Drawer/Folder/Sub\" [--recursive] [--ocr]\n"
    "                   FILE...\n"
    "       orvo_import [--alias NAME] --user NAME --folder \"Drawer/Folder/Sub\" --watch DIR\n"
    "                   [--settle SECONDS]\n"
    "Imports files as documents into the folder named by its path of names, with thumbnails and\n"
    "audit records as the Archive dialog makes them. The user needs the archive right on the folder.\n"
    "  --alias NAME     the data source (default: the one the configuration file names)\n"
    "  --user NAME      the user to log on as; the password comes from the environment variable\n"
    "                   ORVO_PASSWORD or the first line of standard input, never the command line\n"
    "  --folder PATH    drawer and folders, separated by \"/\"\n"
    "  --recursive      a directory among the files imports every file below it, hidden ones\n"
    "                   too; what is no regular file there is named as refused\n"
    "  --ocr            waits until the text of every imported document is read (by OCR where it\n"
    "                   has none) and the thumbnails of PDFs and office documents are made,\n"
    "                   reading the waiting documents itself; each one without text is named\n"
    "                   on stderr with the reason\n"
    "  --watch DIR      keeps importing the files that appear in DIR once they are complete (size\n"
    "                   and time unchanged for --settle seconds, default 2); imported files move into\n"
    "                   DIR/done/, refused ones into DIR/failed/ beside a NAME.reason.txt; hidden\n"
    "                   files (a writer's temporary names) are left alone. Ends on SIGINT or\n"
    "                   SIGTERM after the document being stored.\n"
    "Pages and duplicates (defaults from the configuration file, sections [Capture] and [Import];\n"
    "cleaning is off and duplicates warn unless set there):\n"
    "  --clean, --no-clean      every cleaning step below on or off\n"
    "  --despeckle, --no-despeckle      specks removed from 1-bit pages\n"
    "  --deskew, --no-deskew            pages skewed by up to 10 degrees straightened\n"
    "  --turn-upright, --no-turn-upright  pages turned the right way up by the OCR engine\n"
    "  --drop-blank, --keep-blank       a picture that is a blank page is not stored\n"
    "  --blank-threshold=PERCENT        a page with less ink than this is blank (default 0.02)\n"
    "                   A cleaned picture is stored cleaned, in its own format; one that cannot be\n"
    "                   cleaned (or a file of several pages) is stored as it is.\n"
    "  --duplicates=share|warn|refuse   a file whose content is already stored becomes a new page\n"
    "                   of the stored document; warn also names where it is (on stderr), refuse\n"
    "                   stores nothing and names it. A copy the user may not view is shared silently.\n"
    "The last line on stdout sums up what was done.\n"
    "Exit status: 0 everything imported, 1 some files refused or, with --ocr, some documents' text\n"
    "not read (each named on stderr), 2 wrong usage, log-on failed, or the folder is unknown or\n"
    "closed to the user.\n";

// settleMs defaults to 2000, the two seconds the help gives for --settle.
struct Options {
    QString alias, user, folder, watch;
    QStringList files;
    bool recursive = false, ocr = false;
    int settleMs = 2000;
    // Changes to the configured capture options, applied in order once the file is read.
    std::vector<std::function<void(CaptureOptions&)>> capture;
};

// The capture option `a` names, added to `o`; false when `a` is none (*error set when it is one
// with a wrong value).
bool parseCapture(const QString& a, Options& o, QString* error) {
    using Set = std::function<void(CaptureOptions&)>;
    // Built once on the first call. Each switch appends a setter instead of setting a flag, so the
    // command-line order wins. "--clean --no-deskew" ends with every step on but deskew, while
    // "--no-deskew --clean" ends with deskew on.
    static const QHash<QString, Set> switches = {
        {"--clean", [](CaptureOptions& c) { c.despeckle = c.deskew = c.turnUpright = c.dropBlank = true; }},
        {"--no-clean",
         [](CaptureOptions& c) { c.despeckle = c.deskew = c.turnUpright = c.dropBlank = false; }},
        {"--despeckle", [](CaptureOptions& c) { c.despeckle = true; }},
        {"--no-despeckle", [](CaptureOptions& c) { c.despeckle = false; }},
        {"--deskew", [](CaptureOptions& c) { c.deskew = true; }},
        {"--no-deskew", [](CaptureOptions& c) { c.deskew = false; }},
        {"--turn-upright", [](CaptureOptions& c) { c.turnUpright = true; }},
        {"--no-turn-upright", [](CaptureOptions& c) { c.turnUpright = false; }},
        {"--drop-blank", [](CaptureOptions& c) { c.dropBlank = true; }},
        {"--keep-blank", [](CaptureOptions& c) { c.dropBlank = false; }},
    };
    if (const auto it = switches.find(a); it != switches.end()) {
        o.capture.push_back(it.value());
        return true;
    }
    const QString name = a.section('=', 0, 0), value = a.section('=', 1);
    if (name == "--duplicates") {
        const std::optional<DuplicatePolicy> policy = parseDuplicatePolicy(value);
        if (!policy)
            *error = "--duplicates needs share, warn or refuse";
        else
            o.capture.push_back([p = *policy](CaptureOptions& c) { c.duplicates = p; });
        // True even for a wrong value, so parse stops on this known option with *error set instead
        // of calling it unknown.
        return true;
    }
    if (name == "--blank-threshold") {
        bool ok = false;
        const double percent = value.toDouble(&ok);
        // Zero and 100 are both accepted; "0.02" is the default the help names.
        if (!ok || percent < 0 || percent > 100)
            *error = "--blank-threshold needs a percentage from 0 to 100";
        else
            o.capture.push_back([percent](CaptureOptions& c) { c.blankThresholdPercent = percent; });
        return true;
    }
    // Anything else is not a capture option, e.g. "--clean=yes": its name matches neither
    // --duplicates nor --blank-threshold, so parse reports it as unknown.
    return false;
}

// Nothing with *error on wrong usage.
std::optional<Options> parse(const QStringList& args, QString* error) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Captures i by reference and advances it past the value taken, so the outer loop does not
        // read the value again as an option.
        auto value = [&](QString* into) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *into = args.at(++i);
            return true;
        };
        if (a == "--alias" || a == "--user" || a == "--folder" || a == "--watch") {
            if (!value(a == "--alias"    ? &o.alias
                       : a == "--user"   ? &o.user
                       : a == "--folder" ? &o.folder
                                         : &o.watch))
                return std::nullopt;
        } else if (a == "--settle") {
            QString text;
            bool ok = false;
            if (!value(&text))
                return std::nullopt;
            const double seconds = text.toDouble(&ok);
            if (!ok || seconds < 0) {
                *error = "--settle needs a number of seconds";
                return std::nullopt;
            }
            // Whole milliseconds, the fraction dropped: "1.5" gives 1500, "0.0015" gives 1.
            o.settleMs = int(seconds * 1000);
        } else if (a == "--recursive") {
            o.recursive = true;
        } else if (a == "--ocr") {
            o.ocr = true;
        } else if (parseCapture(a, o, error)) {
            if (!error->isEmpty())
                return std::nullopt;
        } else if (a == "--") {
            o.files << args.mid(i + 1);
            break;
        } else if (a.startsWith("--")) {
            *error = "unknown option " + a + " (see --help)";
            return std::nullopt;
        } else {
            o.files << a;
        }
    }
    // The checks run in order: missing user or folder first, then exactly one of --watch or files,
    // then no --recursive or --ocr with --watch. When both are given, --ocr is the one named.
    if (o.user.isEmpty() || o.folder.isEmpty())
        *error = "--user and --folder are needed (see --help)";
    else if (o.watch.isEmpty() == o.files.isEmpty())
        *error = o.watch.isEmpty() ? "no files to import (see --help)" : "--watch takes no files";
    else if (!o.watch.isEmpty() && (o.recursive || o.ocr))
        *error = QString(o.ocr ? "--ocr" : "--recursive") + " does not go with --watch";
    return error->isEmpty() ? std::optional<Options>(o) : std::nullopt;
}

// What the command line names: the files to import in the order given, a directory with
// --recursive giving everything below it by name, and the directories whose files cannot be listed.
struct Expansion {
    QStringList files;
    QStringList unreadable;
};

Expansion expand(const QStringList& args, bool recursive) {
    Expansion out;
    // Listing a directory's entries needs both its read and its execute permission.
    const auto unlistable = [](const QFileInfo& dir) { return !dir.isReadable() || !dir.isExecutable(); };
    for (const QString& a : args) {
        const QFileInfo info(a);
        // Without --recursive, or for anything that is not a directory, the absolute path goes in
        // as it is and the pipeline decides whether to refuse it.
        if (!recursive || !info.isDir()) {
            out.files << info.absoluteFilePath(); // a directory here is refused with its reason
            continue;
        }
        // An unlistable top directory is reported, and the walk below it still runs, giving
        // nothing it cannot list.
        if (unlistable(info))
            out.unreadable << info.absoluteFilePath();
        // Every name counts, hidden ones too; what is not a regular file (a link to a directory,
        // a pipe) is refused with its reason. Links to directories are not followed, so no loop.
        QStringList below;
        QDirIterator it(a, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            // Real directories are never imported themselves, only reported when they cannot be
            // listed. A link to a directory is passed on as a file, to be refused with its reason.
            if (!entry.isDir() || entry.isSymLink())
                below << entry.absoluteFilePath();
            else if (unlistable(entry))
                out.unreadable << entry.absoluteFilePath();
        }
        // Sorted within each argument: a directory's files come in name order while the arguments
        // keep the order given.
        below.sort();
        out.files << below;
    }
    return out;
}

// One line: "n stored, n refused" and what cleaning and the duplicate choice did, when they did.
// A file shared with a copy the user may not view counts only as stored.
QString summaryLine(const ImportSummary& s) {
    // "stored" and "refused" always appear, even at zero; the other counts only when above zero,
    // e.g. "3 stored, 0 refused, 1 turned upright".
    QStringList parts{QStringLiteral("%1 stored").arg(s.stored.size()),
                      QStringLiteral("%1 refused").arg(s.refused.size())};
    const std::pair<qsizetype, const char*> counts[] = {
        {s.dropped.size(), "blank page(s) dropped"},
        {s.turned, "turned upright"},
        {s.deskewed, "deskewed"},
        {s.sharedSeen - s.warned.size(), "duplicate(s) shared"},
        {s.warned.size(), "duplicate(s) warned"},
        {s.refusedDuplicates, "duplicate(s) refused"},
    };
    for (const auto& [n, what] : counts)
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
    return parts.join(QStringLiteral(", "));
}

// sig_atomic_t is the type a signal handler may write. onSignal only sets it; readTexts and the
// watch timer poll it.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

// The documents of the imported pages, by depot ID, with the files they came from.
QHash<int, QString> documentsOf(DbEngine& db, const QHash<int, QString>& pages) {
    // Pages whose row is not found are left out. Two pages of one document make a single entry
    // that keeps one of their file names.
    QHash<int, QString> documents;
    QSqlQuery q = db.query();
    for (auto it = pages.begin(); it != pages.end(); ++it)
        if (execBound(q, QStringLiteral("SELECT LinkPageID FROM %1 WHERE PAGEID = ?").arg(db.table("pages")),
                      {it.key()}) &&
            q.next())
            documents.insert(q.value(0).toInt(), it.value());
    return documents;
}

// False also when the database cannot tell.
bool documentExists(DbEngine& db, int depotId) {
    QSqlQuery q = db.query();
    return !execBound(q, QStringLiteral("SELECT 1 FROM %1 WHERE DD_PAGEID = ?").arg(db.table("doc_depot")),
                      {depotId}) ||
           q.next();
}

// Reads the waiting documents on a connection of its own until none of `documents` waits any
// more; documents queued before them are read as well, and those another workstation reads are
// waited for. Each document without text is named with the reason; false when there was one, or
// when a signal stopped the reading.
bool readTexts(const AppContext& ctx, QHash<int, QString> documents) {
    // A separate connection name, opened with the session's alias, user, password and table
    // prefix, so reading does not go through the session's connection.
    DbEngine db(QStringLiteral("orvo-import-content"));
    QString error;
    if (!db.open(ctx.db.alias(), ctx.dbase.userId, ctx.dbase.password, ctx.db.prefix(), &error)) {
        cli::error(kProgram, "no connection for reading the documents' text: " + error);
        return false;
    }
    ContentReader reader(db, QDir(ctx.workspace.temp).filePath(QStringLiteral("content")),
                         QSysInfo::machineHostName());
    reader.setOcrLanguages(ocr::configuredLanguages());
    reader.setThumbnailBox(thumbnailBox(ctx.settings.ISize));
    // The reader polls the same flag, so a signal can also end a read in progress.
    reader.setStopRequest([] { return g_stop != 0; });
    const int total = int(documents.size());
    bool allRead = true;
    // settled removes the document whether read or not and shows progress as total minus
    // remaining: with 4 documents and one settled, "reading: 1 / 4".
    auto settled = [&](int docId, bool read, const QString& reason) {
        if (!read) {
            cli::error(
                kProgram,
                QStringLiteral("%1: no text: %2").arg(QFileInfo(documents.value(docId)).fileName(), reason));
            allRead = false;
        }
        documents.remove(docId);
        cli::progress("reading", total - int(documents.size()), total);
    };
    while (!documents.isEmpty()) {
        // Checked before each round, so a signal between documents ends the loop and names how
        // many were left.
        if (g_stop) {
            cli::error(kProgram,
                       QStringLiteral("stopped before %1 documents' text was read").arg(documents.size()));
            return false;
        }
        // Labels what the libraries write to the log during this read with the document being
        // read.
        library_output::Reading reading(QStringLiteral("a document's text"));
        const ContentReader::Outcome outcome = reader.readNext(&error);
        const int docId = reader.lastDocument();
        // A document queued before this run is read as well and labelled "document N", since it
        // has no file of its own.
        reading.setFile(documents.contains(docId) ? documents.value(docId)
                                                  : QStringLiteral("document %1").arg(docId));
        // Only a Read or Failed outcome for one of this run's documents settles it; reading
        // another document just starts the next round.
        if (documents.contains(docId) &&
            (outcome == ContentReader::Outcome::Read || outcome == ContentReader::Outcome::Failed)) {
            settled(docId, outcome == ContentReader::Outcome::Read, error);
            continue;
        }
        // Any outcome other than Idle, such as another document having been read, loops again at
        // once without waiting.
        if (outcome != ContentReader::Outcome::Idle)
            continue;
        // Nothing left to take: the rest is read elsewhere, was deleted, or failed meanwhile.
        for (const int id : documents.keys()) {
            QString reason;
            // keys() is a copy, so settled may remove entries during this loop. A document with no
            // queue state whose row is gone counts as read; otherwise it is named as not read,
            // with the queue reason.
            const std::optional<content_queue::State> state = content_queue::stateOf(db, id, &reason);
            if (state && *state == content_queue::State::Done)
                settled(id, true, {});
            else if (state && *state == content_queue::State::Failed)
                settled(id, false, reason);
            else if (!state) // deleted meanwhile, else the database failed: never taken for read
                settled(id, !documentExists(db, id), QStringLiteral("the queue of texts cannot be read"));
        }
        if (!documents.isEmpty())
            QThread::sleep(1);
    }
    return allRead;
}

} // namespace

int main(int argc, char** argv) {
    odbc::pinUserIniPath();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int exitCode = cli::kExitUsage;
    // begin also handles --help and usage errors, leaving their exit code in exitCode.
    const auto start = cli::begin<Options>(kProgram, kHelp, args, parse, &exitCode);
    if (!start)
        return exitCode;
    const Options* const options = &start->options;
    QString error;
    // The decoders' words go to the log with their files; stderr keeps the program's own lines.
    const library_output::Capture libraries;
    // stream() may be null; the program's lines then stay on stderr.
    if (libraries.stream())
        cli::setMessageStream(libraries.stream());

    cli::Session session;
    AppContext& ctx = session.ctx;
    if (!cli::logOn(session, options->alias, options->user, start->password, &error)) {
        cli::error(kProgram, error);
        return cli::kExitUsage;
    }
    // What a store from this data root left when it was killed goes first.
    Depot::removeInterruptedStores(ctx.db, ctx.workspace.root);
    // Logged on, a run refused as a whole refuses every file (or the watched directory) it was
    // given, and each is audited so.
    const auto refuseRun = [&](const QString& reason) {
        // A refused run exits with 2 after auditing each named argument once. In watch mode that
        // is the directory. In file mode the arguments are not expanded, so a directory counts as
        // one entry.
        cli::error(kProgram, reason);
        for (const QString& file : options->watch.isEmpty() ? options->files : QStringList{options->watch})
            auditImportRefusal(ctx.audit, file, reason);
        return cli::kExitUsage;
    };
    const std::optional<FolderRow> folder =
        folderByPath(foldersWithRight(ctx.db, session.rights, right::ViewFolder), options->folder, &error);
    if (!folder)
        return refuseRun(error);
    // The archive right is judged on the folder's own security value through the user's rights
    // map.
    if (!IsBitOn(session.rights.objectRights(folder->security), right::ArchiveIntoFolder))
        return refuseRun(QStringLiteral("%1 may not archive into %2").arg(ctx.user.name, options->folder));
    const auto types = readDocumentTypeLists(ctx.db);
    if (!types)
        return refuseRun(QStringLiteral("the document types cannot be read"));
    Depot depot(ctx.db, ctx.audit, ctx.user, ctx.workspace);
    Importer importer(depot, ctx.workspace, *types, ctx.settings.ISize,
                      GetResString(38) + ':' + ctx.user.name);
    CaptureOptions capture = readCaptureOptions(configIni());
    // The command-line changes are applied in the order given, over the values read from the
    // configuration file.
    for (const auto& change : options->capture)
        change(capture);
    // Page cleaning is switched on only when a cleaning step or splitting by barcode is wanted.
    if (capture.cleans() || capture.splitByBarcode)
        importer.cleanPages(capture);
    importer.recogniseDuplicates(capture.duplicates, session.rights,
                                 foldersWithRight(ctx.db, session.rights, right::ViewFolder));
    importer.chooseLabelledFolders(archiveLabelFolders(ctx.db, session.rights));
    ImportPipeline pipeline(importer);
    QObject::connect(&pipeline, &ImportPipeline::refused,
                     [](const QString&, const QString& reason) { cli::error(kProgram, reason); });
    QObject::connect(&pipeline, &ImportPipeline::warned,
                     [](const QString&, const QString& text) { cli::error(kProgram, text); });
    // What the run did, summed up at the end.
    ImportSummary done;
    // finished may fire more than once in watch mode, so each summary is added to done rather than
    // replacing it.
    QObject::connect(&pipeline, &ImportPipeline::finished, [&](const ImportSummary& summary) {
        done.stored << summary.stored;
        done.refused << summary.refused;
        done.shared << summary.shared;
        done.sharedSeen += summary.sharedSeen;
        done.warned << summary.warned;
        done.dropped << summary.dropped;
        done.turned += summary.turned;
        done.deskewed += summary.deskewed;
        done.refusedDuplicates += summary.refusedDuplicates;
    });

    if (options->watch.isEmpty()) {
        QObject::connect(&pipeline, &ImportPipeline::progress,
                         [](int done, int total) { cli::progress("importing", done, total); });
        int code = cli::kExitDone;
        // Connected after the summing handler, so done is complete when the loop is asked to quit.
        // A cancelled run also exits with 1.
        QObject::connect(&pipeline, &ImportPipeline::finished, [&](const ImportSummary& summary) {
            code = summary.refused.isEmpty() && !summary.cancelled ? cli::kExitDone : cli::kExitRefused;
            app.quit();
        });
        QHash<int, QString> storedPages;
        QObject::connect(&pipeline, &ImportPipeline::stored,
                         [&](const QString& file, int pageId, bool) { storedPages.insert(pageId, file); });
        const Expansion named = expand(options->files, options->recursive);
        // Each unreadable directory is named and audited before the import starts, and it makes
        // the exit code 1 once the run ends.
        for (const QString& dir : named.unreadable) {
            const QString reason = QFileInfo(dir).fileName() + ": the directory cannot be read";
            cli::error(kProgram, reason);
            auditImportRefusal(ctx.audit, dir, reason);
        }
        pipeline.start(named.files, folder->id);
        // Returns once finished has called quit.
        app.exec();
        if (!named.unreadable.isEmpty())
            code = cli::kExitRefused;
        if (options->ocr) {
            // The handlers are installed only here, so during the import itself SIGINT keeps its
            // default action.
            std::signal(SIGINT, onSignal);
            std::signal(SIGTERM, onSignal);
            if (!readTexts(ctx, documentsOf(ctx.db, storedPages)))
                code = cli::kExitRefused;
        }
        // The summary is always the last line on stdout, whatever the exit code.
        std::printf("%s\n", qPrintable(summaryLine(done)));
        return code;
    }

    ImportWatch watch(pipeline, options->watch, folder->id, options->settleMs);
    if (!watch.start(&error)) {
        cli::error(kProgram, error);
        // A watch that cannot start exits with 2 without the per-file audit that refuseRun writes.
        return cli::kExitUsage;
    }
    QObject::connect(&watch, &ImportWatch::fileStored, [&](const QString&) {
        // storedCount serves as both done and total, so a terminal shows a running count and each
        // call ends its line.
        cli::progress("imported", watch.storedCount(), watch.storedCount());
    });
    QObject::connect(&watch, &ImportWatch::finished, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // The signal handler only sets the flag; this timer checks it every 100 ms and stops the watch
    // once from the event loop.
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, [&] {
        if (g_stop) {
            stopCheck.stop();
            watch.stop();
        }
    });
    stopCheck.start(100);
    app.exec();
    std::printf("%s\n", qPrintable(summaryLine(done)));
    // The exit code follows the watch's own refused count, not the summary that done has summed.
    return watch.refusedCount() == 0 ? cli::kExitDone : cli::kExitRefused;
}
