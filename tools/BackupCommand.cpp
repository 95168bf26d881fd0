// mxtool backup OUT [--app DIR]: writes a consistent copy of the library of an application
// folder to OUT, as 备份文章库… does, also while the program has the library open.
#include "tools/ToolLibrary.h"

#include "app/Const.h"

#include <QDir>
#include <QFileInfo>

int BackupCommand(const QStringList &arguments) {
    QStringList args = arguments;
    const QStringList appDirs = TakeOption(args, QStringLiteral("--app"));
    if (args.size() != 1 || appDirs.size() > 1) {
        ToolErr() << "usage: mxtool backup OUT [--app DIR]\n";
        return 2;
    }
    try {
        TToolLibrary library(appDirs.isEmpty() ? DefaultAppDir() : appDirs.first(),
                             TToolLibrary::TMissing::Leave);
        // A library that is not there has nothing to back up; none is made for it.
        if (!QFileInfo::exists(library.DatabasePath())) {
            ToolErr() << Const::Message(Const::BackupNoLibrary,
                                        QDir::toNativeSeparators(
                                            QFileInfo(library.DatabasePath()).absoluteFilePath()))
                      << '\n';
            ToolErr().flush();
            return 1;
        }
        library.Service().Backup(args.first());
        ToolOut() << Const::Message(
                         Const::BackupDone,
                         QDir::toNativeSeparators(QFileInfo(args.first()).absoluteFilePath()))
                  << '\n';
        ToolOut().flush();
        return 0;
    } catch (const std::exception &error) {
        PrintFailure(error);
        return 1;
    }
}
