// Files dropped on the library tree: text files and folders become articles of the book they
// were dropped on, through the batch import window; packages go through the package import
// window, as the menu commands do.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/TreeFileDrop.h"
#include "app/TreeNodes.h"

#include <QAction>
#include <QTimer>
#include <QTreeWidget>

void TMainForm::SetUpFileDrop() {
    const auto accepts = [this] {
        return FileToArticle->isEnabled() && ImportArticles->isEnabled();
    };
    new TTreeFileDrop(RzCheckTree1, accepts, [this](QTreeWidgetItem *target, TDroppedFiles files) {
        // On an article: its book; on the root or empty space: none, the window asks for one.
        const QTreeWidgetItem *bookNode = target;
        if (bookNode != nullptr && TreeNodes::Level(bookNode) == 2) {
            bookNode = bookNode->parent();
        }
        const QString book = bookNode != nullptr && TreeNodes::Level(bookNode) == 1
                                 ? TreeNodes::Book(bookNode)->Name
                                 : QString();
        // After the drop has ended: the program the files came from waits for its end.
        QTimer::singleShot(0, this, Guarded(this, [this, book, files = std::move(files)] {
                               // The imports end in a rebuild of the tree, as the menu's do.
                               if (!LeaveShownArticle()) {
                                   return;
                               }
                               for (const QString &package : files.Packages) {
                                   ImportPackage(package);
                               }
                               if (!files.Texts.isEmpty()) {
                                   ImportTexts(book, files.Texts);
                               }
                           }));
    });
}
