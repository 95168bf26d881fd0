#pragma once

#include <QtGlobal>

// The most bytes one row of the library can take: SQLite's length limit on a string, a BLOB
// and a row (one billion bytes unless SQLite was built otherwise), asked of the SQLite the
// program runs on. Text is stored in UTF-8. A package import refuses a record beyond it
// before it stores anything, rather than failing with "string or blob too big" on the way.
qint64 LibraryRowLimitBytes();
