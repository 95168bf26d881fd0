#include "packages/PackageJobs.h"

#include "app/Const.h"
#include "packages/BlockCompressor.h"
#include "packages/PackageReadme.h"
#include "packages/PackageWriter.h"
#include "util/Errors.h"
#include "util/FileReplacement.h"

#include <QFile>

namespace PackageJobs {

void ExportPackage(IBlockService &service, const QList<TArticle *> &articles,
                   const QString &packagePath, IPackageProgress &progress) {
    // Every write is checked and the file synced before it replaces the package: a full disk
    // fails the export with the old package untouched, never "导出完成!" over a cut file.
    TFileReplacement file(packagePath);
    file.Open();
    // Compression starts with the first whole block of the document, on a thread of its own:
    // the export then takes little longer than compressing alone.
    TBlockCompressor compressor(file);
    QStringList readmeLines;
    const QByteArray document =
        PackageWriter::BuildPackageDocument(service, articles, progress, readmeLines, &compressor);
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
                 IPackageProgress &progress) {
    QFile file(packagePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMxError(file.errorString());
    }
    const QByteArray document = PackageReader::Inflate(file, progress);
    file.close();
    PackageReader::ReadDocument(document, sink, progress);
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
        progress);
    bulk.Finish();
}

} // namespace PackageJobs
