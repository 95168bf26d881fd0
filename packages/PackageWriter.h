#pragma once

#include "store/BlockModal.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class IBlockService;
class TBlockCompressor;
class IPackageProgress;
class QIODevice;

// Writing a package: the document in memory, then the zlib stream.
namespace PackageWriter {

// The articles ("[book] title", in export order) whose values a reader may not take as they
// were: holding characters outside code page 936 (written as GB18030 four-byte sequences),
// or control characters that XML cannot carry (left out).
struct TDocumentFindings {
    QStringList OutsideCodePage;
    QStringList ControlsDropped;
};

// The package document of the given articles, in list order: each value in one CDATA section,
// the text read from the service and joined with CR LF after every line, everything in code
// page 936. Appends one readme line per article ("[book] title"). Progress: one step per
// article, window messages let through after each. With a compressor, every whole block of
// the document is handed to it as soon as it is complete, so compression runs alongside.
// With findings, the articles that a reader may not take as they were are noted there.
QByteArray BuildPackageDocument(IBlockService &service, const QList<TArticle *> &articles,
                                IPackageProgress &progress, QStringList &readmeLines,
                                TBlockCompressor *compressor = nullptr,
                                TDocumentFindings *findings = nullptr);

// Ends the compression of the complete document: one progress step per whole block once it
// is compressed and written, window messages let through after each; the rest is written
// without a step. Raises EWriteError when the device refuses bytes.
void FinishCompression(TBlockCompressor &compressor, const QByteArray &document,
                       IPackageProgress &progress);

// Compresses the document into the device as one zlib stream at level 9, fed in blocks, with
// the progress of FinishCompression.
void CompressToDevice(const QByteArray &document, QIODevice &device, IPackageProgress &progress);

} // namespace PackageWriter
