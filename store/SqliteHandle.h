#pragma once

class QSqlDatabase;
struct sqlite3;

// The SQLite handle behind an open connection of Qt's SQLite driver (the system libsqlite3,
// which the core links too), or null when the connection has none.
sqlite3 *SqliteHandleOf(const QSqlDatabase &connection);
