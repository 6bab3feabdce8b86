/*
 * Starts the viewer: it sets owner-only files, the application's names and its log file, then
 * reads an optional publication directory from the command line. It shows the main window and
 * opens that directory before running the event loop.
 */
#include "config_paths.h"
#include "log_file.h"
#include "orvo_application.h"
#include "vt_viewer_main.h"

#include <QCommandLineParser>

using namespace orvo;

int main(int argc, char** argv) {
    paths::useOwnerOnlyFiles();
    OrvoApplication app(argc, argv);
    QApplication::setApplicationName("orvo_cdvwr");
    QApplication::setApplicationDisplayName("Orvo Viewer");
    QApplication::setApplicationVersion(ORVO_VERSION);
    installLogFile("orvo_cdvwr");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Browses a publication directory written by orvo_cdpub, without a database. "
        "The publication is only read, never written.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        "DIR", "The publication directory to open (else chosen with File > Open Directory).", "[DIR]");
    parser.process(app);

    cdvwr::TVTViewerMain window;
    window.show();
    // Only the first positional argument is used; if it is refused, the window still stays shown
    // and empty.
    if (const QStringList dirs = parser.positionalArguments(); !dirs.isEmpty())
        window.openDirectory(dirs.first());
    return app.exec();
}
