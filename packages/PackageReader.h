#pragma once

#include "packages/PackageFormat.h"
#include "store/BlockModal.h"
#include "store/LineList.h"

#include <QByteArray>

#include <functional>

class IPackageProgress;
class QIODevice;

// Reading a package: inflating the zlib stream, then taking the document apart. Packages
// come from strangers: the reader never loads a DTD, an external entity or anything from a
// network, and refuses a document that inflates beyond a limit.
namespace PackageReader {

// Inflates the device's zlib stream into memory, in requests of up to one block, with a
// progress step and window messages let through after each; bytes after the end of the
// stream are ignored. Raises EPackageError with "文件格式不对！" on any zlib error, on a read
// error, and when the document would grow beyond maxBytes, and with "文件受损，无法打开后面的
// 文章！" when the file ends inside its stream.
QByteArray Inflate(QIODevice &device, IPackageProgress &progress,
                   qint64 maxBytes = PackageFormat::MaxDocumentBytes);

// Values up to this many bytes in all are kept from the first reading of a document, which is
// then the only one; beyond it the document is read a second time, so that its values are
// never all held at once.
inline constexpr qint64 KeptValueBytes = qint64(256) << 20;

// Receives each record of a package in document order, the text as its only line.
using TRecordSink = std::function<void(TArticle &article, const TLineList &lines)>;

// Takes the document apart and hands every record to the sink, one at a time; returns how
// many were handed over. A document without the element EARTICLE.DB (an empty one too)
// holds no records. The document is read through first, so that one that does not parse
// hands nothing over; then its records are handed over, kept from that reading or, beyond
// KeptValueBytes, read a second time. Raises EPackageError with "文件受损，
// 无法打开后面的文章！" when the document does not parse (before any record is handed over)
// or when a record lacks an element or holds a bad value (the records before it stay handed
// over); when the sink raises, EPackageError saying that the library could not store the
// record, with the sink's reason. Progress: one step per record with the title in the label;
// window messages let through after each record and every quarter megabyte of document.
int ReadDocument(const QByteArray &document, const TRecordSink &sink, IPackageProgress &progress);

// Reads the package in the device as ReadDocument reads a document, without ever holding the
// document whole: the first reading inflates and checks it, with a progress step per block of
// the file ("正在解压 "); a second one, when needed, seeks back to where the device stood and
// inflates it again. A stream cut short is damage (a file of no bytes is an empty document).
// With maxRecordBytes above 0, a record whose values take more bytes in UTF-8 is refused
// before any record is handed over.
int ReadPackage(QIODevice &device, const TRecordSink &sink, IPackageProgress &progress,
                qint64 maxRecordBytes = 0, qint64 maxBytes = PackageFormat::MaxDocumentBytes,
                qint64 keepBytes = KeptValueBytes);

} // namespace PackageReader
