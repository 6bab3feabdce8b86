#include "admin_main.h"
#include "app_context.h"
#include "odbc_aliases.h"
#include "orvo_application.h"

#include <sys/stat.h>

using namespace orvo;

int main(int argc, char** argv) {
    // Everything the program writes may hold a password: owner-only.
    umask(077);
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
