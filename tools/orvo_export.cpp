// orvo_export: hands documents out of the repository into a directory as "Process Files" does,
// so that scripts can get documents back.
#include "annotation_store.h"
#include "cli_session.h"
#include "depot.h"
#include "document_type.h"
#include "export_documents.h"
#include "folder_tree.h"
#include "import_library_output.h"
#include "ocr_engine.h"
#include "odbc_aliases.h"
#include "page_listing.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

using namespace orvo;

namespace {

// The prefix of every line this program writes to the message stream.
const char* const kProgram = "orvo_export";

const char* const kHelp =
    "Usage: orvo_export [--alias NAME] --user NAME (--page ID... | --folder PATH) [--pdf] --to DIR\n"
    "Hands documents out into DIR under their own file names, as Process Files does, with the same\n"
    "rights (view and process) and the same audit records; images leave with their annotations burnt\n"
    "in. A name already in DIR gets a number; nothing there is replaced or deleted.\n"
    "  --alias NAME     the data source (default: the one the configuration file names)\n"
    "  --user NAME      the user to log on as; the password comes from the environment variable\n"
    "                   ORVO_PASSWORD or the first line of standard input, never the command line\n"
    "  --page ID...     the pages with these page IDs\n"
    "  --folder PATH    every page of the folder the user may see (drawer and folders, \"/\" between)\n"
    "  --pdf            each document as one PDF named after it (\"scan.PDF\"): pictures page by page\n"
    "                   with their words read by OCR (the languages of the settings) into an\n"
    "                   invisible text layer, office documents through LibreOffice, PDFs as they are\n"
    "  --to DIR         the directory to write into (made when missing)\n"
    "Exit status: 0 everything handed out, 1 some pages refused (each named on stderr), 2 wrong\n"
    "usage, log-on failed or the folder is unknown.\n";

// --page fills pages and --folder fills folder; parse accepts a run only when exactly one of the
// two is given.
struct Options {
    QString alias, user, folder, to;
    QList<int> pages;
    bool pdf = false;
};

std::optional<Options> parse(const QStringList& args, QString* error) {
    Options o;
    // Stays true from --page until another option appears; only then do bare arguments count as
    // page IDs.
    bool inPages = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Each value option takes the next argument as it stands, even one beginning with "--", so
        // "--to --pdf" names a directory "--pdf". A repeated option keeps its last value.
        if (a == "--alias" || a == "--user" || a == "--folder" || a == "--to") {
            inPages = false;
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return std::nullopt;
            }
            (a == "--alias"    ? o.alias
             : a == "--user"   ? o.user
             : a == "--folder" ? o.folder
                               : o.to) = args.at(++i);
        } else if (a == "--page") {
            inPages = true;
        } else if (a == "--pdf") {
            inPages = false;
            o.pdf = true;
        } else if (inPages && !a.startsWith("--")) {
            bool ok = false;
            const int id = a.toInt(&ok);
            // toInt rejects text such as "12a" and numbers beyond int. Zero and negatives are
            // refused too, so "--page 0" fails.
            if (!ok || id <= 0) {
                *error = "not a page ID: " + a;
                return std::nullopt;
            }
            o.pages << id;
        } else {
            *error = (a.startsWith("--") ? "unknown option " : "unexpected argument ") + a + " (see --help)";
            return std::nullopt;
        }
    }
    // The required options are checked only after the whole list is read, so a bad argument is
    // reported before a missing --user.
    if (o.user.isEmpty() || o.to.isEmpty())
        *error = "--user and --to are needed (see --help)";
    else if (o.pages.isEmpty() == o.folder.isEmpty())
        *error = "give either --page with page IDs or --folder (see --help)";
    // *error starts empty (begin passes a fresh QString), so an empty error after the checks means
    // the options are usable.
    return error->isEmpty() ? std::optional<Options>(o) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    odbc::pinUserIniPath();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int exitCode = cli::kExitUsage;
    // begin prints the help (exit 0) or the usage error (exit 2) itself and then gives nothing.
    const auto start = cli::begin<Options>(kProgram, kHelp, args, parse, &exitCode);
    if (!start)
        return exitCode;
    // The decoders' words (a damaged picture burnt with its marks) go to the log; stderr keeps the
    // program's own lines.
    const library_output::Capture libraries;
    // stream() may be null; the program's lines then stay on stderr.
    if (libraries.stream())
        cli::setMessageStream(libraries.stream());
    // Burning text marks into images needs the fonts of a GUI application; the tool shows no window
    // and must run without a display (scheduled jobs, servers). Made once the log takes the
    // platform's warnings, so that stderr keeps only the tool's own lines.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable is set before the QGuiApplication is constructed, because the platform
    // is chosen there.
    QGuiApplication app(argc, argv);
    const Options* const options = &start->options;
    QString error;
    // The directory is made before logging on, so an unusable destination stops the run before any
    // Logon audit record is written.
    if (!QDir().mkpath(options->to)) {
        cli::error(kProgram, options->to + ": the directory cannot be made");
        return cli::kExitUsage;
    }

    cli::Session session;
    AppContext& ctx = session.ctx;
    if (!cli::logOn(session, options->alias, options->user, start->password, &error)) {
        cli::error(kProgram, error);
        return cli::kExitUsage;
    }
    // What the user's tree does not show is, to this tool, not there.
    bool read = false;
    // read tells an unreadable tree apart from one with no viewable folders; only the first one
    // stops the run.
    const FolderTree shown = foldersWithRight(ctx.db, session.rights, right::ViewFolder, &read);
    if (!read) {
        cli::error(kProgram, QStringLiteral("the folders cannot be read"));
        return cli::kExitUsage;
    }
    QVector<PageRef> pages;
    QStringList refused;
    if (!options->folder.isEmpty()) {
        const auto folder = folderByPath(shown, options->folder, &error);
        // The pages are listed only for a folder that was found; an unknown path reports
        // folderByPath's own error.
        const auto listing = folder ? listViewablePages(ctx.db, session.rights, folder->id) : std::nullopt;
        if (!listing) {
            cli::error(kProgram, folder ? QStringLiteral("the folder cannot be read") : error);
            return cli::kExitUsage;
        }
        pages = listing->pages;
        // Sorted by page ID, so a folder's pages are handed out in the same order on every run.
        std::sort(pages.begin(), pages.end(),
                  [](const PageRef& a, const PageRef& b) { return a.pageId < b.pageId; });
    } else {
        // Each ID is looked up within the folders shown to the user, so a page in a hidden folder
        // is reported exactly like a missing one, "no such page".
        for (int id : options->pages) {
            if (const auto page = visiblePageById(ctx.db, shown, session.rights, id))
                pages << *page;
            else
                refused << QStringLiteral("page %1: no such page").arg(id);
        }
    }
    Depot depot(ctx.db, ctx.audit, ctx.user, ctx.workspace);
    AnnotationStore annotations(ctx.db, ctx.audit, ctx.user, ctx.workspace);
    std::optional<imaging::PdfExportOptions> pdf;
    if (options->pdf) {
        pdf.emplace();
        // Only languages that are both configured and installed are passed to OCR.
        pdf->ocrLanguages = ocr::usableLanguages(ocr::configuredLanguages(), ocr::installedLanguages());
        pdf->jpegQuality = ctx.settings.JQuality;
        pdf->workDir = ctx.workspace.temp;
        // Its own profile in the program's Temp: a LibreOffice of the window may hold the shared one.
        pdf->officeProfileDir = QDir(ctx.workspace.temp).filePath(QStringLiteral("LibreOfficeProfile"));
        // When the document types cannot be read, empty lists are used rather than stopping the
        // run.
        pdf->types = readDocumentTypeLists(ctx.db).value_or(DocumentTypeLists{});
    }
    const HandOutResult result = handOutPages(pages, session.rights, depot, annotations, ctx.audit,
                                              ctx.workspace.temp, options->to, pdf ? &*pdf : nullptr);
    // Refusals from the page lookup come first, followed by those from handing out.
    refused << result.refused;
    for (const QString& r : std::as_const(refused))
        cli::error(kProgram, r);
    for (const QString& w : result.written)
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(w)));
    // A single closing progress call with done equal to total: a terminal shows "handed out: n /
    // n" and a newline, "0 / 0" when nothing was written.
    cli::progress("handed out", int(result.written.size()), int(result.written.size()));
    // Written paths go to stdout and refusals to the message stream; any refusal makes the exit
    // code 1.
    return refused.isEmpty() ? cli::kExitDone : cli::kExitRefused;
}
