#include "packages/PackageJobs.h"

#include "app/Const.h"
#include "packages/BlockCompressor.h"
#include "packages/LibraryLimit.h"
#include "packages/PackageReadme.h"
#include "packages/PackageWriter.h"
#include "util/Errors.h"
#include "util/FileReplacement.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PackageJobs {

namespace {

// Opens the file for reading only when it is a regular file (or a link to one): a FIFO would
// block the open and every read until someone writes into it, a device or folder is no
// package. The open itself does not wait, and the test is made on what was opened.
void OpenRegularFile(const QString &path, QFile &file) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw EMxError(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw EMxError(Const::Message(Const::PackageNotAFile, QDir::toNativeSeparators(path)));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
        progress, LibraryRowLimitBytes());
    bulk.Finish();
}

} // namespace PackageJobs
