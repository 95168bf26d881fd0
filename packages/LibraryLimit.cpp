#include "packages/LibraryLimit.h"

#include <sqlite3.h>

#include <algorithm>

qint64 LibraryRowLimitBytes() {
    // The store never lowers the limit of its connection, so a connection of its own, in
    // memory, tells the limit of the library's.
    static const qint64 limit = [] {
        sqlite3 *database = nullptr;
        qint64 bytes = 1'000'000'000; // SQLite's default, should the question fail
        if (sqlite3_open(":memory:", &database) == SQLITE_OK) {
            bytes = sqlite3_limit(database, SQLITE_LIMIT_LENGTH, -1);
        }
        sqlite3_close(database);
        return bytes;
    }();
    return limit;
}

qint64 PackageArticleLimitBytes() {
    constexpr qint64 MemoryBound = qint64(256) << 20;
    return std::min(LibraryRowLimitBytes(), MemoryBound);
}
