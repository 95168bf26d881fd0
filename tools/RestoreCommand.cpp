// mxtool restore IN [--app DIR]: puts the backup IN in place of the library of an application
// folder, as 恢复文章库… does (without its question): IN is checked first, and the old library
// is kept beside it as a dated .bak. A refused file changes nothing (status 1).
#include "tools/ToolLibrary.h"

#include "app/Const.h"

#include <QDir>
#include <QFileInfo>

int RestoreCommand(const QStringList &arguments) {
    QStringList args = arguments;
    std::optional<TLibraryChoice> choice =
        TakeLibraryAndFile(args, "usage: mxtool restore IN [--app DIR]");
    if (!choice) {
        return 2;
    }
    choice->LeaveMissing = true;
    try {
        // A missing library is not made first only to be kept as a .bak.
        TToolLibrary library(*choice);
        const QString kept = library.Service().Restore(args.first());
        const std::unique_ptr<TBookList> books = library.Service().GetArticles();
        int articles = 0;
        for (const auto &book : *books) {
            articles += static_cast<int>(book.Item->Articles.Count());
        }
        ToolOut() << Const::Message(Const::RestoreDone).arg(books->Count()).arg(articles) << '\n';
        if (!kept.isEmpty()) {
            ToolOut() << Const::Message(Const::RestoreKept, QDir::toNativeSeparators(
                                                                QFileInfo(kept).absoluteFilePath()))
                      << '\n';
        }
        ToolOut().flush();
        return 0;
    } catch (const std::exception &error) {
        PrintFailure(error);
        return 1;
    }
}
