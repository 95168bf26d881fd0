#include "store/LibraryBackup.h"

#include "app/Const.h"
#include "store/DataModule.h"
#include "util/Errors.h"
#include "util/FileReplacement.h"
#include "util/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LibraryBackup {

namespace {

QString Native(const QString &path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QByteArray Bytes(const QString &path) {
    return QFile::encodeName(path);
}

// The files SQLite keeps beside a database.
constexpr const char *JournalSuffixes[] = {"-wal", "-shm", "-journal"};

bool SameFile(const QString &one, const QString &other) {
    struct stat a {};
    struct stat b {};
    return ::stat(Bytes(one).constData(), &a) == 0 && ::stat(Bytes(other).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The library or one of the files SQLite keeps beside it: writing there breaks the library.
bool IsLibraryFile(const QString &path, const QString &libraryPath) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString library = QFileInfo(libraryPath).absoluteFilePath();
    if (absolute == library || SameFile(path, libraryPath)) {
        return true;
    }
    for (const char *suffix : JournalSuffixes) {
        if (absolute == library + QLatin1String(suffix)) {
            return true;
        }
    }
    return false;
}

void RemoveJournals(const QString &databasePath) {
    for (const char *suffix : JournalSuffixes) {
        QFile::remove(databasePath + QLatin1String(suffix));
    }
}

// Why SQLite failed, in the user's words where the system error says it.
QString SqliteReason(sqlite3 *db, int code) {
    const int primary = code & 0xff;
    const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (primary == SQLITE_FULL || IsDiskFullError(error)) {
        return SystemReason(ENOSPC);
    }
    if (error != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)) {
        return SystemReason(error);
    }
    return QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

// The backup API over two handles, and the destination closed at the end whatever happened.
class TDestination {
public:
    explicit TDestination(const QString &path) {
        FCode = sqlite3_open_v2(Bytes(path).constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~TDestination() {
        if (FDb != nullptr) {
            sqlite3_close(FDb);
        }
    }
    TDestination(const TDestination &) = delete;
    TDestination &operator=(const TDestination &) = delete;

    // Empty when the copy is whole, else why not.
    QString CopyFrom(sqlite3 *source) {
        if (FCode != SQLITE_OK) {
            return SqliteReason(FDb, FCode);
        }
        // A failed copy is thrown away whole, so the temporary file needs no journal; the
        // sync before the rename makes it durable.
        FCode = sqlite3_exec(FDb, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr,
                             nullptr, nullptr);
        if (FCode != SQLITE_OK) {
            return SqliteReason(FDb, FCode);
        }
        sqlite3_backup *backup = sqlite3_backup_init(FDb, "main", source, "main");
        if (backup == nullptr) {
            return SqliteReason(FDb, sqlite3_errcode(FDb));
        }
        // All pages in one step: the source's read transaction covers the whole copy, so it
        // is one snapshot of the library, and a writer elsewhere never makes it start again.
        // A lock held for a moment (a WAL being recovered) is waited for, up to 5 seconds.
        constexpr int BusyRetries = 250;
        int step = SQLITE_OK;
        for (int retry = 0; retry <= BusyRetries; ++retry) {
            step = sqlite3_backup_step(backup, -1);
            if (step != SQLITE_BUSY && step != SQLITE_LOCKED) {
                break;
            }
            sqlite3_sleep(20);
        }
        const int finish = sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE) {
            return SqliteReason(FDb, step == SQLITE_OK ? finish : step);
        }
        if (finish != SQLITE_OK) {
            return SqliteReason(FDb, finish);
        }
        FCode = sqlite3_close(FDb);
        FDb = nullptr;
        return FCode == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errstr(FCode));
    }

private:
    sqlite3 *FDb = nullptr;
    int FCode = SQLITE_OK;
};

EDatabaseError Refused(const QString &reason) {
    return EDatabaseError(Const::Message(Const::RestoreRefused, reason));
}

// Copies the file's bytes into the replacement; raises Refused naming what failed.
void CopyBytes(const QString &from, TFileReplacement &to) {
    const int fd = ::open(Bytes(from).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Refused(Const::Message(Const::RestoreReadFailed, Native(from)) +
                      QStringLiteral("：") + SystemReason(errno));
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw Refused(Const::Message(Const::RestoreReadFailed, Native(from)) +
                          QStringLiteral("：") + SystemReason(error));
        }
        if (got == 0) {
            break;
        }
        if (to.write(buffer.constData(), got) != got) {
            ::close(fd);
            throw Refused(to.errorString());
        }
    }
    ::close(fd);
}

// The kept name with its number: none for the first, -2, -3, ... for the next ones.
QString NumberedName(const QString &libraryPath, const QDateTime &now, int number) {
    const QString stem =
        libraryPath + QLatin1Char('.') + now.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    return number <= 1 ? stem + QStringLiteral(".bak")
                       : stem + QStringLiteral("-%1.bak").arg(number);
}

// How the old library was kept: a second name for the same file, or the file renamed
// (where the file system has no hard links).
enum class TKeptBy { Link, Rename };

// Gives the library its kept name, never over an existing file. Raises Refused.
QString KeepLibrary(const QString &libraryPath, const QDateTime &now, TKeptBy &keptBy) {
    for (int number = 1;; ++number) {
        const QString kept = NumberedName(libraryPath, now, number);
        if (::link(Bytes(libraryPath).constData(), Bytes(kept).constData()) == 0) {
            keptBy = TKeptBy::Link;
            return kept;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (::renameat2(AT_FDCWD, Bytes(libraryPath).constData(), AT_FDCWD, Bytes(kept).constData(),
                        RENAME_NOREPLACE) == 0) {
            keptBy = TKeptBy::Rename;
            return kept;
        }
        if (errno != EEXIST) {
            throw Refused(WriteFailureMessage(Native(kept), SystemReason(errno)));
        }
    }
}

} // namespace

QString KeptName(const QString &libraryPath, const QDateTime &now) {
    for (int number = 1;; ++number) {
        const QString kept = NumberedName(libraryPath, now, number);
        struct stat info {};
        if (::lstat(Bytes(kept).constData(), &info) != 0) {
            return kept;
        }
    }
}

void WriteCopy(sqlite3 *source, const QString &libraryPath, const QString &target) {
    if (IsLibraryFile(target, libraryPath)) {
        throw EWriteError(Const::Message(Const::BackupIntoLibrary, Native(target)));
    }
    if (source == nullptr) {
        throw EWriteError(WriteFailureMessage(Native(target), QStringLiteral("文章库没有打开")));
    }
    TFileReplacement copy(target);
    copy.Open();
    const QString temporary = copy.TemporaryName();
    QString failure;
    {
        TDestination destination(temporary);
        failure = destination.CopyFrom(source);
    }
    RemoveJournals(temporary);
    if (!failure.isEmpty()) {
        throw EWriteError(WriteFailureMessage(Native(target), failure));
    }
    copy.Commit();
}

void CheckCandidate(const QString &candidate, const QString &libraryPath) {
    struct stat info {};
    if (::stat(Bytes(candidate).constData(), &info) != 0) {
        throw Refused(QStringLiteral("%1：%2").arg(Native(candidate), SystemReason(errno)));
    }
    // A named pipe would hold the check up, a folder is no file to copy.
    if (!S_ISREG(info.st_mode)) {
        throw Refused(QString(Const::Message(Const::RestoreNotAFile))
                          .arg(Native(candidate), FileKindName(info.st_mode)));
    }
    if (SameFile(candidate, libraryPath)) {
        throw Refused(Const::Message(Const::RestoreSameFile, Native(candidate)));
    }
    try {
        TDm probe(candidate, TDm::THandlePolicy::CloseHandle, TDm::TAccess::ReadOnly);
        probe.Open();
        probe.CheckWhole();
        probe.Close();
    } catch (const EDatabaseError &error) {
        throw Refused(error.Message());
    }
}

QString PutInPlace(const QString &candidate, const QString &libraryPath, const QDateTime &now) {
    TFileReplacement copy(libraryPath);
    try {
        copy.Open();
    } catch (const EWriteError &error) {
        throw Refused(error.Message());
    }
    CopyBytes(candidate, copy);
    // What SQLite left beside the old library would be taken for the new one's.
    RemoveJournals(libraryPath);
    QString kept;
    TKeptBy keptBy = TKeptBy::Link;
    if (QFileInfo::exists(libraryPath)) {
        kept = KeepLibrary(libraryPath, now, keptBy);
    }
    try {
        copy.Commit();
    } catch (const EWriteError &error) {
        if (!kept.isEmpty()) {
            if (keptBy == TKeptBy::Link) {
                ::unlink(Bytes(kept).constData());
            } else {
                ::rename(Bytes(kept).constData(), Bytes(libraryPath).constData());
            }
        }
        throw Refused(error.Message());
    }
    return kept;
}

} // namespace LibraryBackup
