// mxtool eap-export OUT.eap [--app DIR] [--book NAME]...: packs every article of the named
// books (or of all books), in the order of the library tree, with the export window's code;
// after "导出完成!" it tells what the window tells about articles a reader may not take.
#include "app/Const.h"
#include "packages/ExportNotes.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "store/BookName.h"
#include "tools/ToolLibrary.h"

#include <QDir>

int ExportPackageCommand(const QStringList &arguments) {
    QStringList args = arguments;
    const QStringList bookNames = TakeOption(args, QStringLiteral("--book"));
    QString package;
    bool libraryOpen = false; // until then an error is the library's, and names it
    try {
        const TLibraryChoice choice = TakeLibraryChoice(args, false);
        if (args.size() != 1) {
            ToolErr() << "usage: mxtool eap-export OUT.eap [--app DIR] [--book NAME]...\n";
            return 2;
        }
        package = args.first();
        TToolLibrary library(choice);
        libraryOpen = true;
        const QString libraryFile = QDir::toNativeSeparators(library.DatabaseFile());
        const std::unique_ptr<TBookList> books = library.Service().GetArticles();
        for (const QString &name : bookNames) {
            if (!std::any_of(books->begin(), books->end(), [&](const auto &book) {
                    return SameBookName(book.Item->Name, name);
                })) {
                ToolErr() << Const::Message(Const::ToolNoSuchBook).arg(libraryFile, name, package)
                          << '\n';
                return 1;
            }
        }
        QList<TArticle *> articles;
        for (const auto &book : *books) {
            const bool chosen =
                bookNames.isEmpty() ||
                std::any_of(bookNames.begin(), bookNames.end(), [&](const QString &name) {
                    return SameBookName(book.Item->Name, name);
                });
            if (!chosen) {
                continue;
            }
            for (const auto &entry : book.Item->Articles) {
                articles.append(entry.Item.get());
            }
        }
        if (articles.isEmpty()) {
            ToolErr() << Const::Message(Const::ToolNothingToExport).arg(libraryFile, package)
                      << '\n';
            return 1;
        }
        TSilentProgress progress;
        PackageWriter::TDocumentFindings findings;
        PackageJobs::ExportPackage(library.Service(), articles, package, progress, &findings);
        ToolOut() << "exported " << articles.size() << '\n'
                  << Const::Message(Const::ExportDone) << '\n';
        if (const QString notes = ExportNotes(findings); !notes.isEmpty()) {
            ToolOut() << notes << '\n';
        }
        ToolOut().flush();
        return 0;
    } catch (const std::exception &error) {
        PrintFailure(error, libraryOpen ? package : QString());
        return 1;
    }
}
