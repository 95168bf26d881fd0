/*
 * Compresses a document with zlib on a worker thread, fed through a queue of pieces. The caller's
 * thread queues pieces with Enqueue, and Run deflates them one at a time into FOutput.
 * WriteOutUntil swaps FOutput out under FMutex and writes it to the device on the caller's thread.
 * FChanged is notified on every change in either direction. A failure on the worker is kept in
 * FFailure and rethrown by the next waiting call; HandOverRest ends the stream, and the destructor
 * stops and joins the thread.
 */
#include "packages/BlockCompressor.h"

#include "packages/PackageFormat.h"
#include "util/Errors.h"

#include <QIODevice>

#include <zlib.h>

#include <array>

namespace {

// The compressor's state, released however the compression ends.
class TDeflater {
public:
    TDeflater() {
        if (deflateInit2(&FStream, PackageFormat::CompressionLevel, Z_DEFLATED, MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            throw EMxError(
                QStringLiteral("zlib: %1").arg(QString::fromLatin1(zError(Z_MEM_ERROR))));
        }
    }
    ~TDeflater() { deflateEnd(&FStream); }
    TDeflater(const TDeflater &) = delete;
    TDeflater &operator=(const TDeflater &) = delete;

    // Compresses bytes (the last call with finish set) and returns what comes out.
    QByteArray Feed(const QByteArray &bytes, bool finish) {
        FStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        FStream.avail_in = static_cast<uInt>(bytes.size());
        const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
        QByteArray out;
        int result = Z_OK;
        // Repeats while a round filled the whole buffer, since more output may be waiting; with
        // finish set it also repeats until Z_STREAM_END. A block that compresses to 150 KiB takes
        // three rounds of the 64 KiB buffer.
        do {
            FStream.next_out = FBuffer.data();
            FStream.avail_out = static_cast<uInt>(FBuffer.size());
            result = deflate(&FStream, flush);
            if (result == Z_STREAM_ERROR) {
                throw EMxError(QStringLiteral("zlib: %1").arg(QString::fromLatin1(zError(result))));
            }
            // Only what deflate wrote in this round is kept: the buffer's size less what is still
            // free in it.
            out.append(reinterpret_cast<const char *>(FBuffer.data()),
                       static_cast<qsizetype>(FBuffer.size() - FStream.avail_out));
        } while (FStream.avail_out == 0 || (finish && result != Z_STREAM_END));
        return out;
    }

private:
    // Zeroed, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream FStream{};
    std::array<Bytef, 65536> FBuffer{};
};

} // namespace

// FThread is the last member declared, so the thread starts only after every other member is
// constructed.
TBlockCompressor::TBlockCompressor(QIODevice &device)
    : FDevice(device), FThread([this] { Run(); }) {}

// Pieces still queued when FStop is seen are never compressed.
TBlockCompressor::~TBlockCompressor() {
    {
        const std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TBlockCompressor::HandOverWholeBlocks(const QByteArray &document) {
    // Only whole blocks from FHandedOver on are queued. Example: a document of two and a half
    // blocks with nothing handed over queues two blocks, and FHandedOver becomes two blocks.
    while (document.size() - FHandedOver >= PackageFormat::BlockSize) {
        Enqueue({document.mid(FHandedOver, PackageFormat::BlockSize), false});
        FHandedOver += PackageFormat::BlockSize;
    }
    // The condition holds at once, so this writes whatever is compressed already without waiting.
    WriteOutUntil([] { return true; });
}

void TBlockCompressor::HandOverRest(const QByteArray &document) {
    HandOverWholeBlocks(document);
    // The rest may be empty; it is still queued with Last set, so the stream gets its end.
    Enqueue({document.mid(FHandedOver), true});
    FHandedOver = document.size();
}

void TBlockCompressor::WaitForBlocks(qsizetype count) {
    // FEnded also ends the wait, because the last piece is not counted in FBlocksDone.
    WriteOutUntil([&] { return FBlocksDone >= count || FEnded; });
}

void TBlockCompressor::WaitForEnd() {
    WriteOutUntil([&] { return FEnded; });
}

void TBlockCompressor::Enqueue(TPiece piece) {
    {
        const std::lock_guard lock(FMutex);
        FPending.push_back(std::move(piece));
    }
    FChanged.notify_all();
}

template <typename Ready> void TBlockCompressor::WriteOutUntil(Ready ready) {
    for (;;) {
        QByteArray output;
        bool done = false;
        {
            std::unique_lock lock(FMutex);
            // Wakes for output too, so compressed bytes reach the device while the caller still
            // waits.
            FChanged.wait(lock, [&] { return ready() || !FOutput.isEmpty() || FFailure; });
            if (FFailure) {
                std::rethrow_exception(FFailure);
            }
            output.swap(FOutput);
            // done is read under the same lock as the swap, so once it holds, all output made up
            // to that point is written below.
            done = ready();
        }
        if (!output.isEmpty() && FDevice.write(output) != output.size()) {
            throw EWriteError(FDevice.errorString());
        }
        if (done) {
            return;
        }
    }
}

void TBlockCompressor::Run() {
    try {
        TDeflater deflater;
        for (;;) {
            TPiece piece;
            {
                std::unique_lock lock(FMutex);
                FChanged.wait(lock, [&] { return FStop || !FPending.empty(); });
                if (FStop) {
                    return;
                }
                piece = std::move(FPending.front());
                FPending.pop_front();
            }
            // Compresses outside the lock, so the caller can queue pieces and write output
            // meanwhile.
            const QByteArray out = deflater.Feed(piece.Bytes, piece.Last);
            {
                const std::lock_guard lock(FMutex);
                FOutput += out;
                if (piece.Last) {
                    FEnded = true;
                } else {
                    ++FBlocksDone;
                }
            }
            FChanged.notify_all();
            if (piece.Last) {
                return;
            }
        }
    } catch (...) {
        {
            const std::lock_guard lock(FMutex);
            // The thread then ends, and the next wait in WriteOutUntil rethrows this.
            FFailure = std::current_exception();
        }
        FChanged.notify_all();
    }
}
