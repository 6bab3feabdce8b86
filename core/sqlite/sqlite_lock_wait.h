#pragma once

struct sqlite3;

namespace orvo {

// Makes a connection wait up to `limitMs` for another connection's lock, trying again every 100
// microseconds for the first 2 ms, then every millisecond. SQLite's own busy timeout sleeps 1, 2,
// 5, 10 ms and longer between tries, while the programs' writers hold the lock for a millisecond
// or two: an import's threads, each storing on its own connection, slept through much of the
// time their turn had come. A limit of 0 does not wait at all. False when SQLite refused it.
bool waitForLocks(sqlite3* db, int limitMs);

} // namespace orvo
