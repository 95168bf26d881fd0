// The main window's batch-import command: the import window on the chosen book, or on the
// files dropped on a book.
#include "app/MainForm.h"

#include "textimport/FileLoaderForm.h"

#include <QTreeWidgetItem>

void TMainForm::FileToArticleExecute() {
    const QTreeWidgetItem *bookNode = ChosenBookNode();
    ImportTexts(bookNode != nullptr ? bookNode->text(0) : QString(), {});
}

void TMainForm::ImportTexts(const QString &book, const QStringList &dropped) {
    TFileLoaderForm form(FSettings, this);
    form.SetService(FBlockService);
    form.SetDirName(book);
    if (!dropped.isEmpty()) {
        form.SetDroppedPaths(dropped);
    }
    if (form.exec() == QDialog::Accepted) {
        RefreshTree();
        ShowLibrarySummary();
    }
}
