#pragma once

#include "textimport/ProseFeed.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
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

// Reads the text files of a run through the loader on a thread of its own, one file ahead:
// while the caller stores one file, the next is read. The loader sees one LoadFile at a
// time. While the caller waits for a file, its thread handles events and the read's
// progress is passed on, so a big file never freezes the window.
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
    void Start(const QByteArray &path);
    void Join();

    IProseFeed &FLoader;
    std::thread FThread;
    QByteArray FPath; // the file being read or read; empty when none
    TReadText FRead;
    std::exception_ptr FFailure;
    std::atomic<bool> FFinished{false};
    std::atomic<qint64> FDone{0};
    std::atomic<qint64> FTotal{0};
    // Receives the end of a read on the caller's thread and ends the wait for it.
    std::unique_ptr<QObject> FNotifier;
    QEventLoop *FWait = nullptr;
    int FReadNumber = 0; // counts the reads started; touched on the caller's thread only
};
