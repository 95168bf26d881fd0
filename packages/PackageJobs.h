#pragma once

#include "packages/PackageReader.h"
#include "packages/PackageWriter.h"
#include "store/BlockModal.h"
#include "store/IBlockService.h"

#include <QList>
#include <QString>

class IPackageProgress;

// The two package jobs, as the export and import windows and the command-line tool run them;
// only the progress display differs between them.
namespace PackageJobs {

// Packs the articles, in list order, into the package file: the document is built first,
// then the compression of the document ends (it runs alongside the building, block by block)
// in a temporary file beside the package, which replaces the package only when it is
// complete and on the disk: a failed export never leaves a half-written package under the
// name, and an old package there stays whole. Then the readme is written beside the package
// (its failure is ignored). Raises EWriteError("写 <path> 失败：<reason>", "磁盘空间不足" for
// a full disk) when the package cannot be written.
// With findings, the articles that a reader may not take as they were are noted there
// (ExportNotes tells the user).
void ExportPackage(IBlockService &service, const QList<TArticle *> &articles,
                   const QString &packagePath, IPackageProgress &progress,
                   PackageWriter::TDocumentFindings *findings = nullptr);

// Reads the package file (PackageReader::ReadPackage) and hands each record to the sink.
// Raises EMxError with the platform's message when the file cannot be opened, and saying so
// when it is no regular file (a FIFO, a device, a folder), without waiting on it;
// EPackageError when it is no package or is damaged (the records handed over before stay
// handed over), or when a record needs more than maxRecordBytes (above 0).
void ReadPackage(const QString &packagePath, const PackageReader::TRecordSink &sink,
                 IPackageProgress &progress, qint64 maxRecordBytes = 0);

// Unpacks a package into a library: every record becomes a new article, one at a time, by
// the replace rule of SaveNewArticle. A library that can only be read is refused before the
// file is opened, a record longer than a row of the library can be before anything is
// stored; when storing fails, the error says that the library failed, and why. Counts the
// articles stored, also when the import fails part of the way.
class TPackageImport {
public:
    TPackageImport(IBlockService &service, const QString &packagePath)
        : FService(service), FPackagePath(packagePath) {}

    void Run(IPackageProgress &progress);
    int StoredCount() const { return FStored; }

private:
    IBlockService &FService;
    QString FPackagePath;
    int FStored = 0;
};

} // namespace PackageJobs
