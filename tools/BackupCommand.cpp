// mxtool backup OUT [--app DIR]: writes a consistent copy of the library of an application
// folder to OUT, as 备份文章库… does, also while the program has the library open.
#include "tools/ToolLibrary.h"

#include "app/Const.h"

#include <QDir>
#include <QFileInfo>

int BackupCommand(const QStringList &arguments) {
    QStringList args = arguments;
    std::optional<TLibraryChoice> choice =
        TakeLibraryAndFile(args, "usage: mxtool backup OUT [--app DIR]");
    if (!choice) {
        return 2;
    }
    try {
        // A library that is not there is refused, naming its file; none is made for it.
        TToolLibrary library(*choice);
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
