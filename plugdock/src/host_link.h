#pragma once

#include <QObject>

namespace plugdock {

// The host object that answers the plug-ins' requests.
void setHost(QObject* host);
QObject* host();
// Sends a request to the host and waits for its answer: called at once on the host's thread,
// queued onto it and waited for from any other thread. 0 when there is no host.
qlonglong sendToHost(int message, const void* record);

} // namespace plugdock
