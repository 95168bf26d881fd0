#pragma once

#include <QtGlobal>

// The most bytes one row of the library can take: SQLite's length limit on a string, a BLOB
// and a row (one billion bytes unless SQLite was built otherwise), asked of the SQLite the
// program runs on. Text is stored in UTF-8. A package import refuses a record beyond it
// before it stores anything, rather than failing with "string or blob too big" on the way.
qint64 LibraryRowLimitBytes();

// The most bytes (UTF-8) one article of a package may take: the row limit above, and at most
// 256 MiB, about 85 million Chinese characters, far beyond any text read for practice. Storing
// an article holds its text about four times over (the parser's buffer, the line list, SQLite's
// copy and its row), so the cap keeps an import of any package below about 1.5 GB of memory,
// where a hostile package could otherwise take several gigabytes before the row limit refused it.
qint64 PackageArticleLimitBytes();
