// The library commands of the main window: add, delete, save and rename, and the small
// tools of the article editor.
#include "app/MainForm.h"

#include "app/Const.h"
#include "app/EditorText.h"
#include "app/FileDialog.h"
#include "app/GlobalManager.h"
#include "app/MessageBox.h"
#include "app/TreeNodes.h"
#include "app/WaitingForm.h"
#include "packages/PackageFormat.h"
#include "packages/ZipBreakForm.h"
#include "packages/ZipBuildForm.h"
#include "store/BookName.h"
#include "util/Tools.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTreeWidget>

namespace {

// From this many articles on, a deletion shows the waiting window.
constexpr int WaitingWindowFrom = 6;

} // namespace

void TMainForm::AddArticleExecute() {
    QTreeWidgetItem *bookNode = ChosenBookNode();
    if (bookNode == nullptr) {
        MessageBox::Notice(this, Const::Message(Const::ChooseBook));
        return;
    }
    if (!LeaveShownArticle()) {
        return;
    }
    // Its other articles first: the new one gets its node below.
    TreeNodes::Unfold(bookNode);
    TDir *book = TreeNodes::Book(bookNode);
    TArticle *article = book->Articles.Add(std::make_unique<TArticle>(
        NewLibraryArticle(book->Name, QStringLiteral("新文章"), QStringLiteral("佚名"))));
    // The replace rule removes a stored article of the same title: its node goes too.
    TArticle *replaced = ReplacedArticle(*article);
    FBlockService->SaveNewArticle(*article, TLineList::FromLines({QStringLiteral("  ")}));
    AddAndSelectNode(bookNode, TreeNodes::MakeArticle(article));
    if (replaced != nullptr) {
        DropArticle(replaced);
    }
}

void TMainForm::ExportArticlesExecute() {
    const QList<TArticle *> articles = GetCheckedArticles();
    if (articles.isEmpty()) {
        MessageBox::Notice(this, Const::Message(Const::ChooseArticles));
        return;
    }
    const QString path =
        FileDialog::GetSaveFileName(this, ExportArticles->text(), QString(),
                                    PackageFormat::FileFilter, PackageFormat::Extension);
    if (path.isEmpty()) {
        return;
    }
    TZipBuildForm form(FSettings, this);
    form.SetService(FBlockService);
    form.SetArticleList(articles);
    form.SetFileName(path);
    if (form.exec() == QDialog::Accepted) {
        MessageBox::Notice(this, Const::Message(Const::ExportDone));
        if (!form.Notes().isEmpty()) {
            MessageBox::Notice(this, form.Notes());
        }
    }
}

void TMainForm::ImportArticlesExecute() {
    if (FBlockService->IsReadOnly()) {
        MessageBox::Notice(this, Const::Message(Const::ReadOnlyLibraryImport));
        return;
    }
    const QString path =
        FileDialog::GetOpenFileName(this, ImportArticles->text(), QString(),
                                    PackageFormat::FileFilter, PackageFormat::Extension);
    // The import ends in a rebuild of the tree, which leaves the shown article.
    if (path.isEmpty() || !LeaveShownArticle()) {
        return;
    }
    ImportPackage(path);
}

void TMainForm::ImportPackage(const QString &path) {
    TZipBreakForm form(FSettings, this);
    form.SetService(FBlockService);
    form.SetFileName(path);
    if (form.exec() == QDialog::Accepted) {
        MessageBox::Notice(this, Const::Message(Const::ImportDone));
        ReadNewArticles();
        ShowKeptPlace();
    }
}

void TMainForm::DeleteArticlesExecute() {
    const QList<TArticle *> articles = GetCheckedArticles();
    if (articles.isEmpty()) {
        MessageBox::Notice(this, Const::Message(Const::ChooseArticles));
        return;
    }
    const int count = static_cast<int>(articles.size());
    if (!MessageBox::Ask(this, Const::Message(Const::DeleteQuestion, count))) {
        return;
    }
    // The rebuild leaves the shown article; its edits do not matter when it goes as well.
    const bool shownGoes = FCurrentArticleNode != nullptr &&
                           articles.contains(TreeNodes::Article(FCurrentArticleNode));
    if (!shownGoes && !LeaveShownArticle()) {
        return;
    }
    if (count < WaitingWindowFrom) {
        FBlockService->DeleteArticles(&articles);
    } else {
        // Gone when the deletion ends, also when it fails.
        TWaitingForm waiting(FSettings, this);
        waiting.SetMessage(Const::Message(Const::PleaseWait));
        waiting.ShowAndPaint();
        FBlockService->DeleteArticles(&articles);
    }
    // Only the deleted rows changed: the tree drops their nodes instead of reading the whole
    // library again.
    DropDeletedArticles(articles);
    ShowKeptPlace();
}

void TMainForm::AddDirExecute() {
    if (!LeaveShownArticle()) {
        return;
    }
    if (RzCheckTree1->topLevelItemCount() == 0) {
        // The tree was never filled (the database failed at start): give the book its root.
        RzCheckTree1->addTopLevelItem(TreeNodes::MakeRoot());
    }
    auto book = std::make_unique<TDir>();
    book->Name = QStringLiteral("未命名");
    TDir *added = book.get();
    FAddedDirs.push_back(std::move(book));
    AddAndSelectNode(RzCheckTree1->topLevelItem(0), TreeNodes::MakeBook(added, &FListArticles));
}

void TMainForm::RzBitBtn1Click() {
    SaveShownArticle();
}

namespace {

void RenameLoadedBook(TDir &book, const QString &newName) {
    book.Name = newName;
    for (const auto &entry : book.Articles) {
        entry.Item->Dir = newName;
    }
}

} // namespace

void TMainForm::RzBitBtn3Click() {
    if (FCurrentBookNode == nullptr) {
        return;
    }
    TDir *book = TreeNodes::Book(FCurrentBookNode);
    const QString oldName = book->Name;
    const QString newName = EdtDir->text();
    // A book without articles exists in the window only: renaming it must not rename the
    // stored rows of a book that happens to carry the same name.
    if (!book->Articles.IsEmpty()) {
        FBlockService->RenameDir(oldName, newName);
        // The database renamed every row of that name, as it compares names: every loaded
        // book of that name follows, so a later save keeps the new name.
        QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
        for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
            QTreeWidgetItem *node = root->child(i);
            TDir *other = TreeNodes::Book(node);
            if (other != nullptr && !other->Articles.IsEmpty() &&
                SameBookName(other->Name, oldName)) {
                RenameLoadedBook(*other, newName);
                node->setText(0, newName);
            }
        }
    }
    RenameLoadedBook(*book, newName);
    FCurrentBookNode->setText(0, newName);
}

void TMainForm::EditCutCmdExecute() {
    if (MmText != nullptr) {
        MmText->cut();
    }
}

void TMainForm::EditCopyCmdExecute() {
    if (MmText != nullptr) {
        MmText->copy();
    }
}

void TMainForm::EditPasteCmdExecute() {
    if (MmText != nullptr) {
        MmText->paste();
    }
}

void TMainForm::EditUndoCmdExecute() {
    if (MmText != nullptr) {
        MmText->undo();
    }
}

void TMainForm::RzToolbarButton2Click() {
    if (MmText->lineWrapMode() == QPlainTextEdit::NoWrap) {
        MmText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        MmText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        MmText->setLineWrapMode(QPlainTextEdit::NoWrap);
        MmText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

void TMainForm::RzToolbarButton6Click() {
    const QString text = MmText->toPlainText();
    const QString kept = EditorText::RemoveBlankLines(text);
    if (kept == text) {
        return;
    }
    // Replaced as one edit, so that one undo brings the blank lines back.
    QTextCursor cursor(MmText->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(kept);
    cursor.endEditBlock();
}

void TMainForm::RzToolbarButton7Click() {
    MessageBox::Notice(this,
                       Const::Message(Const::WordCountNotice, CountWords(MmText->toPlainText())));
}
