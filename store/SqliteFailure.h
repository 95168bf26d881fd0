#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// True when a failure on the connection comes from a full disk or an exhausted quota:
// SQLite's own "database or disk is full", or an I/O error (a -shm file that cannot grow, a
// WAL that cannot be written) whose system error says so.
bool IsDiskFull(const QSqlDatabase &connection, const QSqlError &error);

// The message of a library that a full disk stops, with the database's own text.
QString DiskFullMessage(const QString &databasePath, const QString &detail);
