#pragma once

#include "packages/PackageFormat.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>

class QIODevice;
struct z_stream_s;

// The package document as it comes out of the zlib stream of a package file, piece by piece,
// so that a document never has to be held whole. The file is read in blocks of the package
// format's size; bytes after the end of the stream are ignored.
class TPackageInflater {
public:
    // Reads from the device's current position; the document may grow to maxBytes.
    TPackageInflater(QIODevice &device, qint64 maxBytes);
    ~TPackageInflater();
    TPackageInflater(const TPackageInflater &) = delete;
    TPackageInflater &operator=(const TPackageInflater &) = delete;

    // Up to capacity bytes of the document; 0 once it has ended. Raises EPackageError with
    // "文件格式不对！" on any zlib error, a read error, or a document beyond maxBytes, and with
    // "文件受损，无法打开后面的文章！" when the file ends before its stream does (a file of no
    // bytes at all is an empty document).
    qsizetype Read(char *out, qsizetype capacity);

    // Called after each block of the file has been read, with the bytes read so far.
    std::function<void(qint64 fileBytes)> OnBlockRead;

private:
    QIODevice &FDevice;
    qint64 FMaxBytes;
    qint64 FProduced = 0;
    qint64 FFileBytes = 0;
    bool FEnded = false;
    std::unique_ptr<z_stream_s> FStream;
    std::unique_ptr<std::array<char, PackageFormat::BlockSize>> FInput;
};
