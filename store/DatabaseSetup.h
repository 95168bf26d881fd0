#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The statements that give a library made by an earlier version what this one adds (the
// training record); each leaves what is already there untouched. Run at every first open of a
// library that can be written, and part of a new library's schema.
const QStringList &UpgradeStatements();

// The newest layout of the library file this program knows, as SQLite's user_version holds
// it. No version so far has set it; a file that names a later one comes from a newer program
// and is refused rather than changed.
constexpr int LibraryLayoutVersion = 0;

// A table of the library and the columns this program's statements use in it. A table that
// is not Required may be missing (it is added at the first open that can write, or built),
// but when present it must have these columns.
struct TLibraryTable {
    QString Name;
    QStringList Columns;
    bool Required;
};
const QList<TLibraryTable> &LibraryTables();

// Where the library lies in a portable application folder: db/Lumo.db (TAppPlaces answers for
// both ways the program lives).
QString DatabasePath(const QString &appDir);

// Creates the database file with its table and indexes when the file is missing or empty
// (0 bytes), first removing any -wal/-shm/-journal files a crash left beside it; any other
// existing file is left untouched, also in a read-only folder. Raises EDatabaseError when
// the file cannot be created.
void CreateDatabaseIfMissing(const QString &databasePath);

// The statements that add the search index's tables to a library that lacks them; a new
// library has them from the start.
const QStringList &SearchIndexStatements();
