#include "process_limits.h"

#include <QProcess>
#include <sys/resource.h>
#include <unistd.h>

namespace orvo {

namespace {

// Runs in the child between fork and exec: system calls only.
void lower(int resource, qint64 bytes) {
    if (bytes <= 0)
        return;
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return;
    const rlim_t wanted = rlim_t(bytes);
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted)
        limit.rlim_max = wanted;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    ::setrlimit(resource, &limit);
}

} // namespace

void setProcessLimits(QProcess& process, const ProcessLimits& limits) {
    process.setChildProcessModifier([limits] {
        lower(RLIMIT_AS, limits.memoryBytes);
        lower(RLIMIT_FSIZE, limits.fileBytes);
        if (limits.lowPriority && ::nice(10) == -1) {
            // A priority that cannot be lowered is no reason not to run.
        }
    });
}

} // namespace orvo
