#include "sqlite_lock_wait.h"

#include <chrono>
#include <cstdint>
#include <sqlite3.h>
#include <thread>

namespace orvo {

namespace {

constexpr int kShortTries = 20;

// The time waited is told from the number of tries, so that nothing is kept per connection;
// every pause lasts at least what it is counted as, so the limit is never cut short.
int retryAfterPause(void* limit, int tries) {
    using namespace std::chrono;
    const int waitedMs = tries < kShortTries ? tries / 10 : kShortTries / 10 + (tries - kShortTries);
    if (waitedMs >= int(reinterpret_cast<std::intptr_t>(limit)))
        return 0;
    std::this_thread::sleep_for(tries < kShortTries ? microseconds(100) : milliseconds(1));
    return 1;
}

} // namespace

bool waitForLocks(sqlite3* db, int limitMs) {
    return sqlite3_busy_handler(db, retryAfterPause, reinterpret_cast<void*>(std::intptr_t(limitMs))) ==
           SQLITE_OK;
}

} // namespace orvo
