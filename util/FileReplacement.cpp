#include "util/FileReplacement.h"

#include "util/Errors.h"
#include "util/SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a write to the path reaches: links are followed, also to a file not there yet.
QString FollowLinks(const QString &path) {
    QFileInfo file(path);
    for (int depth = 0; depth < 40 && file.isSymLink(); ++depth) {
        file.setFile(file.symLinkTarget());
    }
    return file.filePath();
}

// A name beside the final one that nobody else uses: created exclusively, retried on a clash.
int CreateTemporary(const QByteArray &finalPath, QByteArray &temporaryPath) {
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        temporaryPath = finalPath + '.' +
                        QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        const int fd =
            ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself durable. Best effort: the new content is in place already, and a
// folder that cannot be synced must not turn a written file into a reported failure.
void SyncFolderOf(const QByteArray &path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString WriteFailureMessage(const QString &path, const QString &reason) {
    return QStringLiteral("写 %1 失败：%2").arg(path, reason);
}

TFileReplacement::TFileReplacement(const QString &path) : FPath(path) {}

TFileReplacement::~TFileReplacement() {
    Discard();
}

void TFileReplacement::Open() {
    FFinalPath = QFile::encodeName(FollowLinks(FPath));
    struct stat existing {};
    const bool exists = ::stat(FFinalPath.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        Fail(QStringLiteral("它是一个%1，不是普通文件").arg(FileKindName(existing.st_mode)));
    }
    // The rename would replace a write-protected file all the same; it stays protected.
    if (exists && ::access(FFinalPath.constData(), W_OK) != 0) {
        Fail(SystemReason(errno));
    }
    FFd = CreateTemporary(FFinalPath, FTemporaryPath);
    if (FFd < 0) {
        FTemporaryPath.clear();
        Fail(SystemReason(errno));
    }
    if (exists) {
        ::fchmod(FFd, existing.st_mode & 07777);
    }
    FWriteError = 0;
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TFileReplacement::readData(char *, qint64) {
    return -1;
}

qint64 TFileReplacement::writeData(const char *data, qint64 size) {
    if (FWriteError != 0 || FFd < 0) {
        return -1;
    }
    qint64 written = 0;
    while (written < size) {
        const ssize_t done = ::write(FFd, data + written, static_cast<size_t>(size - written));
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            FWriteError = errno;
            setErrorString(WriteFailureMessage(FPath, SystemReason(FWriteError)));
            return -1;
        }
        written += done;
    }
    return written;
}

void TFileReplacement::Commit() {
    if (FFd < 0) {
        Fail(QStringLiteral("文件没有打开"));
    }
    if (FWriteError != 0) {
        Fail(SystemReason(FWriteError));
    }
    // A file system may report a full disk only when the data reach it: at the sync, or even
    // at the close.
    if (::fsync(FFd) != 0 && errno != EINVAL) {
        Fail(SystemReason(errno));
    }
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        Fail(SystemReason(errno));
    }
    if (::rename(FTemporaryPath.constData(), FFinalPath.constData()) != 0) {
        Fail(SystemReason(errno));
    }
    FTemporaryPath.clear();
    QIODevice::close();
    SyncFolderOf(FFinalPath);
}

void TFileReplacement::Fail(const QString &reason) {
    Discard();
    const QString message = WriteFailureMessage(FPath, reason);
    setErrorString(message);
    throw EWriteError(message);
}

void TFileReplacement::Discard() noexcept {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTemporaryPath.isEmpty()) {
        ::unlink(FTemporaryPath.constData());
        FTemporaryPath.clear();
    }
    if (isOpen()) {
        QIODevice::close();
    }
}

void ReplaceFileContents(const QString &path, const QByteArray &bytes) {
    TFileReplacement file(path);
    file.Open();
    file.write(bytes); // a failed write is kept, and Commit raises its reason
    file.Commit();
}
