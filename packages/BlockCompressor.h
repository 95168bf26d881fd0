#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

class QIODevice;

// The zlib stream of a package document at level 9, compressed on a thread of its own so that
// it can start while the document is still being built: the caller hands over the document's
// whole blocks as they are complete, and at the end the rest. The compressed bytes are
// written to the device on the caller's thread (in the calls below), so the device is never
// touched by two threads. The stream is the same, byte for byte, as one compression of the
// whole document.
class TBlockCompressor {
public:
    explicit TBlockCompressor(QIODevice &device);
    // Stops the thread; a stream that was not ended is dropped unfinished.
    ~TBlockCompressor();
    TBlockCompressor(const TBlockCompressor &) = delete;
    TBlockCompressor &operator=(const TBlockCompressor &) = delete;

    // Hands over every whole block of the document beyond those handed over before.
    void HandOverWholeBlocks(const QByteArray &document);
    // Hands over the rest of the document, which is then complete, and ends the stream.
    void HandOverRest(const QByteArray &document);
    // Waits until the given number of blocks has been compressed and written.
    void WaitForBlocks(qsizetype count);
    // Waits until the whole stream has been written.
    void WaitForEnd();

    // The calls above raise what the compression raised, or EWriteError when the device
    // refuses bytes.

private:
    struct TPiece {
        QByteArray Bytes;
        bool Last = false;
    };

    void Run();
    void Enqueue(TPiece piece);
    // Writes out what has been compressed so far; waits (with the lock) until ready() holds.
    template <typename Ready> void WriteOutUntil(Ready ready);

    QIODevice &FDevice;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TPiece> FPending;
    QByteArray FOutput;
    qsizetype FHandedOver = 0; // bytes of the document, only on the caller's thread
    qsizetype FBlocksDone = 0;
    bool FEnded = false;
    bool FStop = false;
    std::exception_ptr FFailure;
    std::thread FThread;
};
