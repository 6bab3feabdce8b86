#include "host_link.h"

#include <QMutex>
#include <QPointer>
#include <QThread>

namespace plugdock {

namespace {
QMutex g_lock;
QPointer<QObject> g_host;
} // namespace

void setHost(QObject* host) {
    QMutexLocker lock(&g_lock);
    g_host = host;
}

QObject* host() {
    QMutexLocker lock(&g_lock);
    return g_host.data();
}

qlonglong sendToHost(int message, const void* record) {
    QObject* target = host();
    if (!target)
        return 0;
    // On the host's own thread (a plug-in answering a command, say) a queued call would wait for
    // itself: it is made directly there.
    const Qt::ConnectionType how =
        QThread::currentThread() == target->thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
    qlonglong result = 0;
    QMetaObject::invokeMethod(target, "vtxMessage", how, Q_RETURN_ARG(qlonglong, result), Q_ARG(int, message),
                              Q_ARG(qlonglong, qlonglong(reinterpret_cast<intptr_t>(record))));
    return result;
}

} // namespace plugdock
