/*
 * Reads a whole file into a TRegularFileRead through a TRegularFileHandle, which opens it without
 * blocking. A name that is not there, or whose folder is not there, reads as Missing. A failed
 * open or stat, a kind other than a regular file, or a failed read is Refused with a reason.
 * Otherwise the bytes are read until end of file.
 */
#include "util/RegularFile.h"

#include "util/RegularFileHandle.h"
#include "util/SystemReason.h"

#include <QFile>

#include <cerrno>

#include <unistd.h>

namespace {

TRegularFileRead Refused(const QString &problem) {
    TRegularFileRead result;
    result.State = TRegularFileRead::TState::Refused;
    result.Problem = problem;
    return result;
}

// Reading is refused in the words of reading, not of writing.
QString ReadReason(int error) {
    return error == EACCES || error == EPERM ? QStringLiteral("没有读取权限") : SystemReason(error);
}

} // namespace

TRegularFileRead ReadRegularFile(const QString &path) {
    const TRegularFileHandle file(QFile::encodeName(path));
    // ENOTDIR means some part of the path is not a folder; like ENOENT it gives the default
    // result, whose State is Missing.
    if (file.Error() == ENOENT || file.Error() == ENOTDIR) {
        return {};
    }
    if (file.Error() != 0) {
        return Refused(ReadReason(file.Error()));
    }
    if (!file.IsRegular()) {
        return Refused(QStringLiteral("它是一个%1，不是普通文件").arg(FileKindName(file.Mode())));
    }
    TRegularFileRead result;
    result.State = TRegularFileRead::TState::Read;
    // The size from fstat only reserves room; the loop reads until read returns 0, so a size that
    // changes meanwhile does not cut the bytes short.
    result.Bytes.reserve(static_cast<qsizetype>(file.Size()));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Fd(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Refused(ReadReason(errno));
        }
        if (got == 0) {
            return result;
        }
        result.Bytes.append(buffer, static_cast<qsizetype>(got));
    }
}
