#pragma once

#include <QApplication>

namespace orvo {

// The application object: an exception that escapes an event handler ends that handler, is
// logged, and the program goes on.
class OrvoApplication : public QApplication {
public:
    OrvoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Sends Qt's log to stderr and to orvo.log in the log directory.
void installLogFile(const QString& programName);

} // namespace orvo
