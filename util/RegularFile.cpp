#include "util/RegularFile.h"

#include "util/SystemReason.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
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

class TDescriptor {
public:
    explicit TDescriptor(int fd) : FFd(fd) {}
    ~TDescriptor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

} // namespace

TRegularFileRead ReadRegularFile(const QString &path) {
    const TDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Fd() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        return Refused(ReadReason(errno));
    }
    struct stat status {};
    if (::fstat(file.Fd(), &status) != 0) {
        return Refused(ReadReason(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return Refused(
            QStringLiteral("它是一个%1，不是普通文件").arg(FileKindName(status.st_mode)));
    }
    TRegularFileRead result;
    result.State = TRegularFileRead::TState::Read;
    result.Bytes.reserve(static_cast<qsizetype>(status.st_size));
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
