/*
 * Starts the administration program. It sets up file and ODBC settings before the application
 * object exists, then names the application and opens its log file. The main window is shown only
 * after a successful logon; a refused logon exits with 0.
 */
#include "admin_main.h"
#include "app_context.h"
#include "config_paths.h"
#include "odbc_aliases.h"
#include "log_file.h"
#include "orvo_application.h"

using namespace orvo;

int main(int argc, char** argv) {
    paths::useOwnerOnlyFiles();
    odbc::pinUserIniPath();
    OrvoApplication app(argc, argv);
    QApplication::setApplicationName("orvo_admin");
    QApplication::setApplicationDisplayName("Orvo Admin");
    QApplication::setApplicationVersion(ORVO_VERSION);
    installLogFile("orvo_admin");

    AppContext ctx;
    admin::TOrvoAdminMain window(ctx);
    if (!window.logOn())
        return 0;
    window.show();
    return app.exec();
}
