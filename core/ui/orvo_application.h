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

} // namespace orvo
