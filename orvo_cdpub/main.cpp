// orvo_cdpub: publishes folders for the offline viewer, in a window or, given options, from the
// command line.
#include "app_context.h"
#include "cd_publisher.h"
#include "cdpub_command_line.h"
#include "config_paths.h"
#include "odbc_aliases.h"
#include "orvo_application.h"

#include <QApplication>

using namespace orvo;

int main(int argc, char** argv) {
    paths::useOwnerOnlyFiles();
    odbc::pinUserIniPath();
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName("orvo_cdpub");
        return runCommandLine(app.arguments().mid(1));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("orvo_cdpub");
    QApplication::setApplicationVersion(ORVO_VERSION);
    installLogFile("orvo_cdpub");
    AppContext ctx;
    TCDPublisher window(ctx);
    if (!window.FormShow())
        return 0;
    window.show();
    return app.exec();
}
