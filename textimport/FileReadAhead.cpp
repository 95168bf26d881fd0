#include "textimport/FileReadAhead.h"

#include "util/Tools.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <limits>
#include <utility>

namespace {

// How often the progress of a file being waited for is passed on.
constexpr int ProgressIntervalMs = 50;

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

TFileReadAhead::TFileReadAhead(IProseFeed &loader)
    : FLoader(loader), FNotifier(std::make_unique<QObject>()) {
    // Set once for all reads: the handler is never replaced while a read is under way.
    FLoader.SetProgressHandler([this](qint64 done, qint64 total) {
        FTotal.store(total);
        FDone.store(done);
    });
}

TFileReadAhead::~TFileReadAhead() {
    Join();
    FLoader.SetProgressHandler({});
}

void TFileReadAhead::ReadAhead(const QByteArray &path) {
    if (FPath.isEmpty()) {
        Start(path);
    }
}

void TFileReadAhead::Start(const QByteArray &path) {
    Join();
    FPath = path;
    FRead = {};
    FFailure = nullptr;
    FFinished.store(false);
    FDone.store(0);
    FTotal.store(0);
    QObject *notifier = FNotifier.get();
    const int readNumber = ++FReadNumber;
    FThread = std::thread([this, notifier, readNumber] {
        try {
            FRead.Article = FLoader.LoadFile(FPath);
            FRead.Encoding = FLoader.LastEncoding();
            if (FRead.Article) {
                FRead.WordCount = CountLineWords(FRead.Article->Lines);
            }
        } catch (...) {
            FFailure = std::current_exception();
        }
        FFinished.store(true);
        if (QCoreApplication::instance() == nullptr) {
            return; // the caller joins without waiting for events
        }
        // Posted, so it ends a wait that has not begun yet as well.
        QMetaObject::invokeMethod(
            notifier,
            [this, readNumber] {
                // A read that nobody waited for must not end the wait for a later one.
                if (FWait != nullptr && readNumber == FReadNumber) {
                    FWait->quit();
                }
            },
            Qt::QueuedConnection);
    });
}

void TFileReadAhead::Join() {
    if (FThread.joinable()) {
        FThread.join();
    }
}

TReadText TFileReadAhead::Take(const QByteArray &path, const TProgress &progress) {
    if (FPath != path) {
        Start(path); // a file read ahead that is not asked for (cannot happen in order) is dropped
    }
    if (!FFinished.load() && QCoreApplication::instance() != nullptr) {
        QEventLoop wait;
        QTimer tick;
        tick.setInterval(ProgressIntervalMs);
        QObject::connect(&tick, &QTimer::timeout, &wait, [&] {
            if (progress) {
                progress(FDone.load(), FTotal.load());
            }
        });
        tick.start();
        FWait = &wait;
        if (!FFinished.load()) {
            wait.exec();
        }
        FWait = nullptr;
    }
    Join();
    if (progress) {
        progress(FDone.load(), FTotal.load());
    }
    FPath.clear();
    if (FFailure) {
        std::rethrow_exception(std::exchange(FFailure, nullptr));
    }
    return std::exchange(FRead, {});
}
