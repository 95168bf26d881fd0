// The main window's batch-import command: the import window on the chosen book.
#include "app/MainForm.h"

#include "textimport/FileLoaderForm.h"

#include <QTreeWidgetItem>

void TMainForm::FileToArticleExecute() {
    // The import ends in a rebuild of the tree, which leaves the shown article.
    if (!LeaveShownArticle()) {
        return;
    }
    const QTreeWidgetItem *bookNode = ChosenBookNode();
    TFileLoaderForm form(FSettings, this);
    form.SetService(FBlockService);
    form.SetDirName(bookNode != nullptr ? bookNode->text(0) : QString());
    // Also after a cancelled run: the files imported before the cancel are stored.
    form.exec();
    ReadNewArticles();
    ShowKeptPlace();
}
