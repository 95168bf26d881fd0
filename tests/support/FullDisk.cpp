/*
 * Makes writes fail on purpose for tests, and each class undoes its change in its destructor.
 * TFullDisk mounts a tmpfs of the given size on a new temporary folder, or records in FSkipReason
 * why the mount was refused. Fill asks FreeBytes how much is left and appends pages to one filler
 * file until about leaveBytes remain; Free deletes that file. TFileSizeLimit lowers only the soft
 * RLIMIT_FSIZE and ignores SIGXFSZ, keeping the old values so it can put them back.
 */
#include "FullDisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char FillerName[] = ".filler";

} // namespace

TFullDisk::TFullDisk(qint64 sizeBytes)
    : FDir(QDir::tempPath() + QStringLiteral("/mxreader-disk-XXXXXX")) {
    if (!FDir.isValid()) {
        FSkipReason = QStringLiteral("no temporary folder for the mount");
        return;
    }
    // mode=0777 lets a test that has dropped root still write on the mount; sizeBytes 1048576
    // gives "size=1048576,mode=0777".
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0777";
    if (::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        FSkipReason = QStringLiteral("a full disk needs a tmpfs of its own, and mounting one was "
                                     "refused (%1); run as root to test it")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    FMounted = true;
}

TFullDisk::~TFullDisk() {
    // MNT_DETACH lets the unmount succeed while a file on the mount is still open. The body runs
    // before the QTemporaryDir member removes the folder.
    if (FMounted) {
        ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
    }
}

qint64 TFullDisk::FreeBytes() const {
    struct statvfs space {};
    if (::statvfs(QFile::encodeName(FDir.path()).constData(), &space) != 0) {
        return -1;
    }
    return static_cast<qint64>(space.f_bavail) * static_cast<qint64>(space.f_frsize);
}

void TFullDisk::Fill(qint64 leaveBytes) {
    const QByteArray path = QFile::encodeName(FilePath(QString::fromLatin1(FillerName)));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const QByteArray page(4096, 'f');
    // If FreeBytes fails (-1), or leaveBytes is larger than the free space, this is zero or less
    // and nothing is written. Example: 1048576 bytes free and leaveBytes 10000 give 253 full
    // pages, then a last write of 2288 bytes.
    const qint64 toTake = FreeBytes() - leaveBytes;
    for (qint64 taken = 0; taken < toTake;) {
        const ssize_t written = ::write(
            fd, page.constData(), static_cast<size_t>(qMin<qint64>(page.size(), toTake - taken)));
        // A return of zero or an error (ENOSPC once the mount is full) ends the loop without
        // complaint.
        if (written <= 0) {
            break;
        }
        taken += written;
    }
    ::close(fd);
}

void TFullDisk::Free() {
    QFile::remove(FilePath(QString::fromLatin1(FillerName)));
}

TFileSizeLimit::TFileSizeLimit(qint64 bytes) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    FOldSoft = limit.rlim_cur;
    FOldHard = limit.rlim_max;
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
    struct rlimit limit {};
    // The limit comes back before the old SIGXFSZ action does, so no write can meet the lowered
    // limit with that action restored.
    limit.rlim_cur = static_cast<rlim_t>(FOldSoft);
    limit.rlim_max = static_cast<rlim_t>(FOldHard);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, FOldHandler);
}
