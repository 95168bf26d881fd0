// The main window's batch-import command: the import window on the chosen book, or on the
// files dropped on a book.
#include "app/MainForm.h"

#include "app/TreeNodes.h"
#include "textimport/FileLoaderForm.h"

#include <QTreeWidgetItem>

void TMainForm::FileToArticleExecute() {
    // The import ends in a rebuild of the tree, which leaves the shown article.
    if (!LeaveShownArticle()) {
        return;
    }
    // The book's own name: while a search filters the tree its caption also holds the count.
    const QTreeWidgetItem *bookNode = ChosenBookNode();
    ImportTexts(bookNode != nullptr ? TreeNodes::Book(bookNode)->Name : QString(), {});
}

void TMainForm::ImportTexts(const QString &book, const QStringList &dropped) {
    TFileLoaderForm form(FSettings, this);
    form.SetService(FBlockService);
    form.SetDirName(book);
    if (!dropped.isEmpty()) {
        form.SetDroppedPaths(dropped);
    }
    // Also after a cancelled run: the files imported before the cancel are stored.
    form.exec();
    ReadNewArticles();
    ShowKeptPlace();
}
