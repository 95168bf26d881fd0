/*
 * Runs the export as the window's job, collecting the articles a reader may not take as written
 * and turning them into notes for the user.
 */
#include "packages/ZipBuildForm.h"

#include "packages/ExportNotes.h"
#include "packages/PackageJobs.h"

TZipBuildForm::TZipBuildForm(const TGlobalManager &settings, const QWidget *centreOn)
    : TPackageProgressForm(settings, centreOn, QStringLiteral("ZipBuildForm"),
                           QStringLiteral("正在导出")) {}

void TZipBuildForm::RunJob() {
    PackageWriter::TDocumentFindings findings;
    PackageJobs::ExportPackage(*FBlockService, FArticles, FFileName, *this, &findings);
    // Reached only when ExportPackage returns without raising, so a failed export leaves the notes
    // as they were.
    FNotes = ExportNotes(findings);
}
