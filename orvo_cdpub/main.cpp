// orvo_cdpub: publishes folders for the offline viewer, in a window or, given options, from the
// command line.
#include "app_context.h"
#include "cd_publisher.h"
#include "cdpub_command_line.h"
#include "config_paths.h"
#include "odbc_aliases.h"
#include "log_file.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>

using namespace orvo;

namespace {
// While the offscreen platform starts, its notes (such as the XDG_RUNTIME_DIR that a scheduled run
// usually lacks) stay off the command line's stderr, which names only what went wrong.
void platformStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "orvo_cdpub: %s\n", qPrintable(message));
}
} // namespace

int main(int argc, char** argv) {
    paths::useOwnerOnlyFiles();
    odbc::pinUserIniPath();
    if (argc > 1) {
        // Text marks are burnt in with fonts, which only a graphical application has; the offscreen
        // platform gives one without a display, so a scheduled run needs none.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(platformStartMessage);
        QGuiApplication app(argc, argv);
        qInstallMessageHandler(nullptr);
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
