#pragma once

#include <QDateTime>
#include <QString>

struct sqlite3;

// Copies of the library file: the backup written while the program runs, and a backup put in
// the library's place. Window-free; the article service and mxtool run them.
namespace LibraryBackup {

// Writes a consistent copy of the library open on `source` to `target` with SQLite's online
// backup: every table (articles, search index, readings) as committed when it began, while
// another connection may be in the middle of a write. The copy is written beside the target
// under a temporary name, synced and only then renamed into place, so a failure leaves no
// half file under the target's name and an existing target whole. Raises EWriteError naming
// the target ("写 <target> 失败：磁盘空间不足"); a target that is one of the library's own
// files is refused.
void WriteCopy(sqlite3 *source, const QString &libraryPath, const QString &target);

// Raises EDatabaseError ("没有恢复文章库，……原因：……") unless the file is a whole library
// that this program can use: a regular file, not the library itself, passing the start's
// check in read-only mode, every page readable. Writes nothing anywhere.
void CheckCandidate(const QString &candidate, const QString &libraryPath);

// The name the library keeps when a restore replaces it: Lumo.db.2026-12-13-0612.bak beside
// it, or Lumo.db.2026-12-13-0612-2.bak (-3, ...) when that name is taken.
QString KeptName(const QString &libraryPath, const QDateTime &now);

// Puts a copy of the candidate (checked before) in place of the library. The library's handle
// must be closed and its WAL empty. The old library stays under its KeptName, which is
// returned (empty when there was no library); an existing file is never overwritten. A
// failure raises EDatabaseError as CheckCandidate does and leaves the library as it was.
QString PutInPlace(const QString &candidate, const QString &libraryPath, const QDateTime &now);

} // namespace LibraryBackup
