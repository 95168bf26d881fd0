#pragma once

#include <QByteArray>
#include <QString>

// Reading a whole small file (a settings file) that may be anything: only a regular file is
// read. The file is opened without blocking, so a named pipe or a device under the name never
// hangs the program; it is refused with its kind named.
struct TRegularFileRead {
    enum class TState {
        Read,    // Bytes holds the whole file
        Missing, // no file under the name (nor its folder)
        Refused  // something is there but could not be read: Problem says why
    };
    TState State = TState::Missing;
    QByteArray Bytes;
    QString Problem; // "它是一个命名管道，不是普通文件", "没有读取权限", ...
};

TRegularFileRead ReadRegularFile(const QString &path);
