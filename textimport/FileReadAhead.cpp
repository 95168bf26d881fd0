#include "textimport/FileReadAhead.h"

#include "util/Tools.h"

#include <QCoreApplication>

#include <chrono>
#include <limits>
#include <utility>

namespace {

// How long the caller waits for a file before it handles events and passes the progress
// on: short enough for a window that never seems stuck.
constexpr auto EventInterval = std::chrono::milliseconds(20);

// CountWords of the lines joined with CR LF after every line, without joining them: a line
// break is no word character, so no word runs across it.
int CountLineWords(const QStringList &lines) {
    qint64 words = 0;
    for (const QString &line : lines) {
        words += CountWords(line);
    }
    return static_cast<int>(qMin<qint64>(words, std::numeric_limits<int>::max()));
}

} // namespace

TFileReadAhead::TFileReadAhead(IProseFeed &loader) : FLoader(loader) {
    // Set once for all reads: the handler is never replaced while a read is under way.
    FLoader.SetProgressHandler([this](qint64 done, qint64 total) {
        FTotal.store(total);
        FDone.store(done);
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

void TFileReadAhead::Serve() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FChanged.wait(lock, [this] { return FStop || FState == TState::Asked; });
        if (FStop) {
            return;
        }
        const QByteArray path = FPath;
        lock.unlock();
        TReadText read;
        std::exception_ptr failure;
        try {
            read.Article = FLoader.LoadFile(path);
            read.Encoding = FLoader.LastEncoding();
            if (read.Article) {
                read.WordCount = CountLineWords(read.Article->Lines);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        FRead = std::move(read);
        FFailure = failure;
        FState = TState::Done;
        FChanged.notify_all();
    }
}

void TFileReadAhead::WaitUntilIdleOrDone(std::unique_lock<std::mutex> &lock) {
    FChanged.wait(lock, [this] { return FState != TState::Asked; });
}

void TFileReadAhead::ReadAhead(const QByteArray &path) {
    if (FPath.isEmpty()) {
        Start(path);
    }
}

void TFileReadAhead::Start(const QByteArray &path) {
    {
        std::unique_lock lock(FMutex);
        // A file read ahead and not asked for is dropped once its read is over.
        WaitUntilIdleOrDone(lock);
        FRead = {};
        FFailure = nullptr;
        FDone.store(0);
        FTotal.store(0);
        FPath = path;
        FState = TState::Asked;
    }
    FChanged.notify_all();
}

TReadText TFileReadAhead::Take(const QByteArray &path, const TProgress &progress) {
    if (FPath != path) {
        Start(path); // a file read ahead that is not asked for (cannot happen in order) is dropped
    }
    std::unique_lock lock(FMutex);
    while (!FChanged.wait_for(lock, EventInterval, [this] { return FState == TState::Done; })) {
        lock.unlock();
        if (progress) {
            progress(FDone.load(), FTotal.load());
        }
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents();
        }
        lock.lock();
    }
    FState = TState::Idle;
    FPath.clear();
    TReadText read = std::exchange(FRead, {});
    const std::exception_ptr failure = std::exchange(FFailure, nullptr);
    lock.unlock();
    if (progress) {
        progress(FDone.load(), FTotal.load());
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return read;
}
