#include "packages/PackageJobs.h"

#include "app/Const.h"
#include "packages/BlockCompressor.h"
#include "packages/LibraryLimit.h"
#include "packages/PackageReadme.h"
#include "packages/PackageWriter.h"
#include "util/Errors.h"
#include "util/FileReplacement.h"
#include "util/RegularFileHandle.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <unistd.h>

namespace PackageJobs {

namespace {

// Opens the file for reading only when it is a regular file (or a link to one): a FIFO would
// block the open and every read until someone writes into it, a device or folder is no
// package. The open itself does not wait, and the test is made on what was opened.
void OpenRegularFile(const QString &path, QFile &file) {
    TRegularFileHandle handle(QFile::encodeName(path));
    if (handle.Error() != 0) {
        throw EMxError(QString::fromLocal8Bit(std::strerror(handle.Error())));
    }
    if (!handle.IsRegular()) {
        throw EMxError(Const::Message(Const::PackageNotAFile, QDir::toNativeSeparators(path)));
    }
    const int fd = handle.Release();
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EMxError(file.errorString());
    }
}

} // namespace

void ExportPackage(IBlockService &service, const QList<TArticle *> &articles,
                   const QString &packagePath, IPackageProgress &progress,
                   PackageWriter::TDocumentFindings *findings) {
    // Every write is checked and the file synced before it replaces the package: a full disk
    // fails the export with the old package untouched, never "导出完成!" over a cut file.
    TFileReplacement file(packagePath);
    file.Open();
    // Compression starts with the first whole block of the document, on a thread of its own:
    // the export then takes little longer than compressing alone.
    TBlockCompressor compressor(file);
    QStringList readmeLines;
    const QByteArray document = PackageWriter::BuildPackageDocument(
        service, articles, progress, readmeLines, &compressor, findings);
    PackageWriter::FinishCompression(compressor, document, progress);
    file.Commit();
    // The readme follows the package, so a failed export leaves an old package and its own
    // readme together.
    try {
        PackageReadme::Write(packagePath, readmeLines);
    } catch (const EWriteError &) {
        // A courtesy only: the package is complete without it, and an old readme stays whole.
    }
}

void ReadPackage(const QString &packagePath, const PackageReader::TRecordSink &sink,
                 IPackageProgress &progress, qint64 maxRecordBytes) {
    QFile file;
    OpenRegularFile(packagePath, file);
    PackageReader::ReadPackage(file, sink, progress, maxRecordBytes);
}

void TPackageImport::Run(IPackageProgress &progress) {
    FStored = 0;
    if (FService.IsReadOnly()) {
        throw EMxError(Const::Message(Const::ReadOnlyLibraryImport));
    }
    // One transaction per record, without a disk flush each; Finish makes the run durable
    // before the import reports its end (records stored before a failure stay stored).
    TBulkWork bulk(FService);
    ReadPackage(
        FPackagePath,
        [this](TArticle &article, const TLineList &lines) {
            FService.SaveNewArticle(article, lines);
            ++FStored;
        },
        progress, PackageArticleLimitBytes());
    bulk.Finish();
}

} // namespace PackageJobs
