#pragma once

#include <QString>
#include <QStringList>

// Where the library lies in an application folder: db/Lumo.db.
QString DatabasePath(const QString &appDir);

// Creates the database file with its table and indexes when the file is missing or empty
// (0 bytes), first removing any -wal/-shm/-journal files a crash left beside it; any other
// existing file is left untouched, also in a read-only folder. Raises EDatabaseError when
// the file cannot be created.
void CreateDatabaseIfMissing(const QString &databasePath);

// The statements that add the search index's tables to a library that lacks them; a new
// library has them from the start.
const QStringList &SearchIndexStatements();
