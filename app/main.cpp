/*
 * Prepares file and ODBC settings before the application object exists. It then installs the log,
 * messages and texts, shows a splash screen and starts the main window.
 */
#include "app_context.h"
#include "app_main.h"
#include "config_paths.h"
#include "gui_texts.h"
#include "message_catalog.h"
#include "odbc_aliases.h"
#include "log_file.h"
#include "orvo_application.h"
#include "splash_screen.h"

using namespace orvo;

int main(int argc, char** argv) {
    paths::useOwnerOnlyFiles();
    odbc::pinUserIniPath();
    OrvoApplication app(argc, argv);
    QApplication::setApplicationName("orvo");
    QApplication::setApplicationVersion(ORVO_VERSION);
    installLogFile("orvo");
    installMessageCatalog();
    installGuiTexts();

    AppContext ctx;
    auto* splash = new TSplashScreen;
    // The splash deletes itself once closed.
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->repaint();

    TAppMain window(ctx, splash);
    // A cancelled start exits with 0, a database failure with 1, and only a running start enters
    // the event loop.
    switch (window.FormShow()) {
    case TAppMain::StartResult::Cancelled:
        return 0;
    case TAppMain::StartResult::DatabaseFailure:
        return 1;
    case TAppMain::StartResult::Running:
        break;
    }
    window.show();
    return app.exec();
}
