#pragma once

#include "textimport/ProseFeed.h"

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QEventLoop;

// One file as the loader read it.
struct TReadText {
    std::unique_ptr<TArticleDTO> Article;
    QString Encoding; // as LastEncoding gave it right after this file's LoadFile
    // CountWords of the lines joined with CR LF after every line, counted on the reading
    // thread too: it is the part of the work that needs no store.
    int WordCount = 0;
};

// Reads the text files of a run through the loader, in their order, on one thread of its own
// that runs ahead of the caller: while the caller stores one file, the next ones are read. The
// store's checkpoints stall it now and then for tens of milliseconds, in which many small files
// are read, so a few megabytes of small files may wait; a big file is only read when the caller
// asks for it. The loader sees one LoadFile at a time. While the caller waits for a file, its
// thread keeps handling events and the read's progress is passed on, so a big file never
// freezes the window.
class TFileReadAhead {
public:
    using TProgress = std::function<void(qint64 done, qint64 total)>;

    TFileReadAhead(IProseFeed &loader, QList<QByteArray> paths);
    // Waits for the read under way; what was read ahead and not taken (after a cancel) is
    // dropped.
    ~TFileReadAhead();

    TFileReadAhead(const TFileReadAhead &) = delete;
    TFileReadAhead &operator=(const TFileReadAhead &) = delete;

    // The record of the next file of the list; raises the error of its read.
    TReadText Take(const TProgress &progress);

private:
    struct TDone {
        TReadText Read;
        std::exception_ptr Failure;
        qint64 Size = 0;
    };

    void Serve();
    bool MayRead(qsizetype index, qint64 size) const;

    IProseFeed &FLoader;
    const QList<QByteArray> FPaths;
    // Shared with the reading thread, under FMutex.
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FStop = false;
    qsizetype FTaken = 0;        // files handed to the caller
    bool FCallerWaits = false;   // in Take: the caller holds no file
    QEventLoop *FWait = nullptr; // the caller's wait for the next file, to be ended
    std::deque<TDone> FReady;    // read and not yet taken, in order
    qint64 FReadyBytes = 0;      // their sizes on the disk
    // The progress handler of the caller's wait (set and read on the caller's thread only).
    const TProgress *FWaitProgress = nullptr;
    std::thread FThread; // last: it starts once everything it uses is there
};
