/*
 * Reads the sqlite3 pointer out of the QVariant the driver hands back, or gives null.
 */
#include "store/SqliteHandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *SqliteHandleOf(const QSqlDatabase &connection) {
    if (!connection.isValid() || connection.driver() == nullptr) {
        return nullptr;
    }
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    // The variant's data is the pointer itself, so it is read as one.
    return *static_cast<sqlite3 *const *>(handle.constData());
}
