#pragma once

#include "textimport/ProseFeed.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One file as the loader read it.
struct TReadText {
    std::unique_ptr<TArticleDTO> Article;
    QString Encoding; // as LastEncoding gave it right after this file's LoadFile
    // CountWords of the lines joined with CR LF after every line, counted on the reading
    // thread too: it is the part of the work that needs no store.
    int WordCount = 0;
};

// Reads the text files of a run through the loader on a thread of its own, one file ahead:
// while the caller stores one file, the next is read. One thread serves the whole run (a
// thread per file cost more than reading a small file), and the loader sees one LoadFile
// at a time. While the caller waits for a file, its thread keeps handling events and the
// read's progress is passed on, so a big file never freezes the window.
class TFileReadAhead {
public:
    using TProgress = std::function<void(qint64 done, qint64 total)>;

    explicit TFileReadAhead(IProseFeed &loader);
    // Waits for a read still under way (a file read ahead of a cancel is dropped).
    ~TFileReadAhead();

    TFileReadAhead(const TFileReadAhead &) = delete;
    TFileReadAhead &operator=(const TFileReadAhead &) = delete;

    // Starts reading a file, unless one is being read or waits to be taken.
    void ReadAhead(const QByteArray &path);
    // The record of this file (read now when it was not read ahead); raises the read's error.
    TReadText Take(const QByteArray &path, const TProgress &progress);

private:
    enum class TState { Idle, Asked, Done };

    void Start(const QByteArray &path);
    void WaitUntilIdleOrDone(std::unique_lock<std::mutex> &lock);
    void Serve();

    IProseFeed &FLoader;
    QByteArray FPath; // the file asked for and not yet taken; empty when none
    // Shared with the reading thread, under FMutex.
    std::mutex FMutex;
    std::condition_variable FChanged;
    TState FState = TState::Idle;
    bool FStop = false;
    TReadText FRead;
    std::exception_ptr FFailure;
    // Written by the loader's progress handler while it reads.
    std::atomic<qint64> FDone{0};
    std::atomic<qint64> FTotal{0};
    std::thread FThread; // last: it starts once everything it uses is there
};
