#pragma once

#include <QString>
#include <QStringList>

#include <QStringList>

// The statements that give a library made by an earlier version what this one adds (the
// training record); each leaves what is already there untouched. Run at every first open of a
// library that can be written, and part of a new library's schema.
const QStringList &UpgradeStatements();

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
