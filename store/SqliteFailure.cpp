#include "store/SqliteFailure.h"

#include "store/SqliteHandle.h"
#include "util/SystemReason.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

bool IsDiskFull(const QSqlDatabase &connection, const QSqlError &error) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == SQLITE_FULL) {
        return true;
    }
    // The system error stays with the handle until the next failing system call, so it is
    // only believed for an I/O error.
    sqlite3 *handle = SqliteHandleOf(connection);
    return code == SQLITE_IOERR && handle != nullptr &&
           IsDiskFullError(sqlite3_system_errno(handle));
}

QString DiskFullMessage(const QString &databasePath, const QString &detail) {
    return QStringLiteral("磁盘空间不足，无法使用文章库 %1（%2）。\n"
                          "库中已有的文章没有丢失，腾出磁盘空间后再试。")
        .arg(QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath()), detail);
}
