// mxtool eap-import FILE.eap [--app DIR] [--create]: unpacks a package into the library of an
// application folder with the import window's code; prints the count stored and the
// message the window would show.
#include "app/Const.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "tools/ToolLibrary.h"
#include "util/Errors.h"

#include <QDir>

int ImportPackageCommand(const QStringList &arguments) {
    QStringList args = arguments;
    int stored = 0;
    QString package;
    bool libraryOpen = false; // until then an error is the library's, and names it
    try {
        const TLibraryChoice choice = TakeLibraryChoice(args, true);
        if (args.size() != 1) {
            ToolErr() << "usage: mxtool eap-import FILE.eap [--app DIR] [--create]\n";
            return 2;
        }
        package = args.first();
        TToolLibrary library(choice);
        if (library.Service().IsReadOnly()) {
            throw EMxError(Const::Message(Const::ReadOnlyLibraryImport) + u' ' +
                           QDir::toNativeSeparators(library.DatabaseFile()));
        }
        libraryOpen = true;
        PackageJobs::TPackageImport import(library.Service(), package);
        try {
            TSilentProgress progress;
            import.Run(progress);
        } catch (...) {
            stored = import.StoredCount();
            throw;
        }
        ToolOut() << "stored " << import.StoredCount() << '\n'
                  << Const::Message(Const::ImportDone) << '\n';
        ToolOut().flush();
        return 0;
    } catch (const std::exception &error) {
        ToolOut() << "stored " << stored << '\n';
        PrintFailure(error, libraryOpen ? package : QString());
        return 1;
    }
}
