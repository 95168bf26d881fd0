#pragma once

#include <QString>
#include <QTemporaryDir>

// A small file system of its own (tmpfs) on a temporary folder, which a test fills up: writes
// there then fail with ENOSPC exactly as on a full disk. Mounting needs root (or the right to
// mount); where that is refused, IsValid() is false and SkipReason() says why.
class TFullDisk {
public:
    explicit TFullDisk(qint64 sizeBytes = 1024 * 1024);
    // Unmounts; everything on it goes.
    ~TFullDisk();

    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

    bool IsValid() const { return FMounted; }
    QString SkipReason() const { return FSkipReason; }
    QString Path() const { return FDir.path(); }
    QString FilePath(const QString &relative) const { return FDir.filePath(relative); }

    // Takes the free space with a filler file, leaving about leaveBytes free (in pages).
    void Fill(qint64 leaveBytes = 0);
    // Gives back the space Fill took.
    void Free();
    // Bytes still free for an unprivileged writer.
    qint64 FreeBytes() const;

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    QString FSkipReason;
};

// Sets the process's file size limit (RLIMIT_FSIZE) while it lives, so that any write past
// the given size fails with EFBIG: a write failure for any user, without a mount. SIGXFSZ is
// ignored meanwhile, so the write returns its error instead of ending the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(qint64 bytes);
    ~TFileSizeLimit();

    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    unsigned long long FOldSoft = 0;
    unsigned long long FOldHard = 0;
    void (*FOldHandler)(int) = nullptr;
};
