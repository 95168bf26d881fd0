/*
 * Turns system error numbers and stat modes into short Chinese phrases for the user. SystemReason
 * checks the disk-full errors first, then a fixed set of common errno values, and otherwise falls
 * back to the system's own message.
 */
#include "util/SystemReason.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

bool IsDiskFullError(int error) {
    return error == ENOSPC || error == EDQUOT;
}

QString SystemReason(int error) {
    if (IsDiskFullError(error)) {
        return QStringLiteral("磁盘空间不足");
    }
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case EFBIG:
        return QStringLiteral("文件超过了允许的大小");
    case EIO:
        return QStringLiteral("磁盘读写错误");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中的某一部分不是文件夹");
    case EISDIR:
        return QStringLiteral("它是一个文件夹");
    default:
        // Any other error number gets the C library's text, decoded from the local 8-bit encoding.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString FileKindName(unsigned int mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("文件夹");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("命名管道");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("套接字");
    }
    // Character and block devices share one name.
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("设备文件");
    }
    // Any other mode, a regular file's or a link's too, gets the generic name.
    return QStringLiteral("特殊文件");
}
