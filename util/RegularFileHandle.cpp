/*
 * Opens a path read-only and non-blocking, so that a named pipe or device does not make the open
 * wait, then keeps the fstat mode and size. The errno of a failed open or stat goes in FError.
 * Release hands over the descriptor with blocking turned back on, and the destructor closes a
 * descriptor that was not released.
 */
#include "util/RegularFileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TRegularFileHandle::TRegularFileHandle(const QByteArray &path)
    : FFd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    if (FFd < 0) {
        FError = errno;
        return;
    }
    struct stat status {};
    if (::fstat(FFd, &status) != 0) {
        FError = errno;
        return;
    }
    FMode = status.st_mode;
    FSize = status.st_size;
}

TRegularFileHandle::~TRegularFileHandle() {
    if (FFd >= 0) {
        ::close(FFd);
    }
}

bool TRegularFileHandle::IsRegular() const {
    return FError == 0 && S_ISREG(FMode);
}

int TRegularFileHandle::Release() {
    if (FFd >= 0) {
        ::fcntl(FFd, F_SETFL, ::fcntl(FFd, F_GETFL) & ~O_NONBLOCK);
    }
    const int fd = FFd;
    FFd = -1;
    return fd;
}
