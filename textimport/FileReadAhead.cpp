#include "textimport/FileReadAhead.h"

#include "util/Tools.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <limits>
#include <utility>

#include <sys/stat.h>

namespace {

// What may wait read ahead: files of at most ReadAheadMaxBytes each, together at most
// ReadAheadBudget bytes on the disk and ReadAheadMaxFiles files.
constexpr qint64 ReadAheadMaxBytes = 8 << 20;
constexpr qint64 ReadAheadBudget = 16 << 20;
constexpr qsizetype ReadAheadMaxFiles = 64;

// CountWords of the lines joined with CR LF after every line, without joining them: a line
// break is no word character, so no word runs across it.
int CountLineWords(const QStringList &lines) {
    qint64 words = 0;
    for (const QString &line : lines) {
        words += CountWords(line);
    }
    return static_cast<int>(qMin<qint64>(words, std::numeric_limits<int>::max()));
}

qint64 FileSize(const QByteArray &path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 ? static_cast<qint64>(status.st_size) : 0;
}

} // namespace

TFileReadAhead::TFileReadAhead(IProseFeed &loader, QList<QByteArray> paths)
    : FLoader(loader), FPaths(std::move(paths)) {
    // Set once for all reads: the handler is never replaced while a read is under way.
    // While the caller waits, the file being read is the one it waits for: each piece's
    // progress is passed on to it at once.
    FLoader.SetProgressHandler([this](qint64 done, qint64 total) {
        const std::lock_guard lock(FMutex);
        if (FWait != nullptr) {
            QMetaObject::invokeMethod(
                FWait,
                [this, done, total] {
                    if (FWaitProgress != nullptr && *FWaitProgress) {
                        (*FWaitProgress)(done, total);
                    }
                },
                Qt::QueuedConnection);
        }
    });
    FThread = std::thread([this] { Serve(); });
}

TFileReadAhead::~TFileReadAhead() {
    {
        const std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
    FLoader.SetProgressHandler({});
}

bool TFileReadAhead::MayRead(qsizetype index, qint64 size) const {
    const bool next = index == FTaken; // nothing waits read ahead
    if (size > ReadAheadMaxBytes) {
        // Two big texts are never held at once: a big one is read for a caller holding none.
        return next && FCallerWaits;
    }
    return next || (FReadyBytes + size <= ReadAheadBudget &&
                    static_cast<qsizetype>(FReady.size()) < ReadAheadMaxFiles);
}

void TFileReadAhead::Serve() {
    for (qsizetype index = 0; index < FPaths.size(); ++index) {
        const QByteArray &path = FPaths.at(index);
        const qint64 size = FileSize(path);
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [&] { return FStop || MayRead(index, size); });
            if (FStop) {
                return;
            }
        }
        TDone done;
        done.Size = size;
        try {
            done.Read.Article = FLoader.LoadFile(path);
            done.Read.Encoding = FLoader.LastEncoding();
            if (done.Read.Article) {
                done.Read.WordCount = CountLineWords(done.Read.Article->Lines);
            }
        } catch (...) {
            done.Failure = std::current_exception();
        }
        {
            const std::lock_guard lock(FMutex);
            FReadyBytes += size;
            FReady.push_back(std::move(done));
            if (FWait != nullptr) {
                // Posted, so it also ends a wait whose loop has not begun yet.
                QMetaObject::invokeMethod(FWait, &QEventLoop::quit, Qt::QueuedConnection);
            }
        }
        FChanged.notify_all();
    }
}

TReadText TFileReadAhead::Take(const TProgress &progress) {
    std::unique_lock lock(FMutex);
    FCallerWaits = true; // which may let the reading thread go on to a big file
    FChanged.notify_all();
    if (FReady.empty() && QCoreApplication::instance() != nullptr) {
        // The window's thread handles its events while it waits.
        QEventLoop wait;
        FWait = &wait;
        FWaitProgress = &progress;
        lock.unlock();
        wait.exec();
        lock.lock();
        FWait = nullptr;
        FWaitProgress = nullptr;
        // What the reading thread posted to the loop and it did not run goes with it.
    }
    FChanged.wait(lock, [this] { return !FReady.empty(); });
    TDone done = std::move(FReady.front());
    FReady.pop_front();
    FReadyBytes -= done.Size;
    ++FTaken;
    FCallerWaits = false;
    lock.unlock();
    FChanged.notify_all();
    if (progress) {
        progress(done.Size, done.Size);
    }
    if (done.Failure) {
        std::rethrow_exception(done.Failure);
    }
    return std::move(done.Read);
}
