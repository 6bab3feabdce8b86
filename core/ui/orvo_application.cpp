/*
 * Wraps each event delivery in a try block. An exception thrown by a handler is logged under
 * "orvo.app" and the event counts as not handled, so the event loop keeps running.
 */
#include "orvo_application.h"

#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcApp, "orvo.app")

namespace orvo {

OrvoApplication::OrvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool OrvoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qCCritical(lcApp) << "command abandoned after an exception:" << e.what();
    } catch (...) {
        qCCritical(lcApp) << "command abandoned after an unknown exception";
    }
    return false;
}

} // namespace orvo
