/*
 * Decompresses a package's zlib stream from a device into the caller's buffers. It reads the file
 * in BlockSize pieces and calls OnBlockRead with the file bytes so far after each piece. It fails
 * once the output would pass FMaxBytes. Read returns less than capacity only when the stream has
 * ended. A file with no bytes at all is an empty document, while a file that stops before the
 * stream's end is damage.
 */
#include "packages/PackageInflater.h"

#include "app/Const.h"
#include "packages/PackageErrors.h"

#include <QIODevice>

#include <zlib.h>

namespace {

[[noreturn]] void BadFormat(const QString &details) {
    throw EPackageError(Const::Message(Const::BadFileFormat), details);
}

} // namespace

TPackageInflater::TPackageInflater(QIODevice &device, qint64 maxBytes)
    : FDevice(device), FMaxBytes(maxBytes), FStream(std::make_unique<z_stream_s>()),
      FInput(std::make_unique<std::array<char, PackageFormat::BlockSize>>()) {
    if (inflateInit(FStream.get()) != Z_OK) {
        BadFormat(QStringLiteral("zlib: %1").arg(QString::fromLatin1(zError(Z_MEM_ERROR))));
    }
}

TPackageInflater::~TPackageInflater() {
    inflateEnd(FStream.get());
}

qsizetype TPackageInflater::Read(char *out, qsizetype capacity) {
    z_stream &stream = *FStream;
    qsizetype produced = 0;
    while (!FEnded && produced < capacity) {
        if (stream.avail_in == 0) {
            const qint64 read = FDevice.read(FInput->data(), FInput->size());
            if (read < 0) {
                BadFormat(FDevice.errorString());
            }
            if (read == 0) {
                if (FFileBytes == 0) {
                    FEnded = true; // no bytes at all: an empty document
                    break;
                }
                throw EPackageError(
                    Const::Message(Const::DamagedFile),
                    QStringLiteral("文件在第 %1 字节处中断，压缩数据不完整").arg(FFileBytes));
            }
            FFileBytes += read;
            stream.next_in = reinterpret_cast<Bytef *>(FInput->data());
            stream.avail_in = static_cast<uInt>(read);
            if (OnBlockRead) {
                OnBlockRead(FFileBytes);
            }
        }
        const qsizetype room = capacity - produced;
        stream.next_out = reinterpret_cast<Bytef *>(out + produced);
        // avail_out is a uInt, so each round is capped at 1 GiB and the loop goes on for larger
        // buffers.
        stream.avail_out = static_cast<uInt>(std::min<qsizetype>(room, 1 << 30));
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress this round; the loop then reads more input.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            BadFormat(stream.msg != nullptr ? QString::fromLatin1(stream.msg)
                                            : QString::fromLatin1(zError(result)));
        }
        const qsizetype made = static_cast<qsizetype>(std::min<qsizetype>(room, 1 << 30) -
                                                      static_cast<qsizetype>(stream.avail_out));
        // Checked before counting. Example: with a limit of 100, 90 produced and 20 more made, 110
        // is over and the read fails.
        if (FProduced + made > FMaxBytes) {
            BadFormat(QStringLiteral("解压后超过 %1 字节").arg(FMaxBytes));
        }
        FProduced += made;
        produced += made;
        if (result == Z_STREAM_END) {
            // Bytes in the file after the stream's end are never read.
            FEnded = true;
        }
    }
    return produced;
}
