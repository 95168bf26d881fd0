#pragma once

#include <QString>

// Why a file operation failed, in words for the user: "磁盘空间不足" for a full disk or an
// exhausted quota, a Chinese phrase for the other common causes, else the system's own text.
QString SystemReason(int error);

// True for the errors that mean the disk (or the user's quota on it) is full.
bool IsDiskFullError(int error);

// What kind of file a stat mode names when it is not a regular file ("命名管道", "文件夹").
QString FileKindName(unsigned int mode);
