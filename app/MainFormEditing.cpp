// Saving the shown article, the question about its unsaved edits, and keeping the tree in
// step with the rows that a save or an add replaced.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/CheckCascade.h"
#include "app/Const.h"
#include "app/GlobalManager.h"
#include "app/MessageBox.h"
#include "app/TreeNodes.h"
#include "app/TreePlace.h"
#include "store/BookName.h"
#include "util/Tools.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

bool TMainForm::SaveShownArticle() {
    if (FCurrentArticleNode == nullptr) {
        return false;
    }
    const QString text = MmText->toPlainText();
    const int wordCount = CountWords(text);
    const int limit = FSettings.ContentMaxWordCount;
    if (wordCount > limit &&
        !MessageBox::Ask(this, Const::Message(Const::TooLongQuestion, limit))) {
        return false;
    }
    TArticle *article = TreeNodes::Article(FCurrentArticleNode);
    article->Title = EdtTitle->text();
    article->Author = EdtAuthor->text();
    // The save counted the text anyway: the stored count follows the stored text.
    article->WordCount = wordCount;
    const TLineList lines = TLineList::FromEditorText(text);
    if (FBlockService->UpdateArticle(*article, lines) == 0) {
        // The row is gone (replaced or deleted meanwhile): the page is stored as a new
        // article of its book, and the node now stands for that row.
        TArticle *replaced = ReplacedArticle(*article);
        FBlockService->SaveNewArticle(*article, lines);
        if (replaced != nullptr) {
            DropArticle(replaced);
        }
    }
    ShowArticleNode(FCurrentArticleNode);
    RememberShownArticle();
    MessageBox::Notice(this, Const::Message(Const::Saved));
    return true;
}

void TMainForm::RememberShownArticle() {
    // Taken from the controls, so that what they make of a text compares equal.
    FShownArticle = {EdtTitle->text(), EdtAuthor->text(), MmText->toPlainText()};
}

bool TMainForm::ArticleEdited() const {
    return FCurrentArticleNode != nullptr &&
           (EdtTitle->text() != FShownArticle.Title || EdtAuthor->text() != FShownArticle.Author ||
            MmText->toPlainText() != FShownArticle.Text);
}

bool TMainForm::LeaveShownArticle() {
    if (!ArticleEdited()) {
        return true;
    }
    switch (MessageBox::AskToSave(this, Const::Message(Const::SaveEditsQuestion))) {
    case MessageBox::TSaveChoice::Save:
        return SaveShownArticle();
    case MessageBox::TSaveChoice::Discard:
        // The page shows the article as it was shown, should it come into sight again.
        EdtTitle->setText(FShownArticle.Title);
        EdtAuthor->setText(FShownArticle.Author);
        MmText->setPlainText(FShownArticle.Text);
        return true;
    case MessageBox::TSaveChoice::Cancel:
        break;
    }
    // 取消, Esc or the box closed: the article stays with its edits, and nothing goes on.
    return false;
}

void TMainForm::closeEvent(QCloseEvent *event) {
    // A failed save keeps the window, and the edits, for another try.
    bool leave = false;
    try {
        leave = LeaveShownArticle();
    } catch (...) {
        TApplication::ReportException(std::current_exception(), this, event);
    }
    if (!leave) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

TArticle *TMainForm::ReplacedArticle(const TArticle &stored) const {
    // The replace rule removes the first row of the title in the book: the one with the
    // smallest ID, titles compared exactly and book names as the database compares them.
    TArticle *replaced = nullptr;
    const auto survey = [&](const TDir &book) {
        if (!SameBookName(book.Name, stored.Dir)) {
            return;
        }
        for (const auto &entry : book.Articles) {
            TArticle *article = entry.Item.get();
            if (article == &stored || article->Id <= 0 || article->Type != LibraryType ||
                article->Title != stored.Title || FDroppedArticles.count(article) > 0) {
                continue;
            }
            if (replaced == nullptr || article->Id < replaced->Id) {
                replaced = article;
            }
        }
    };
    if (FBooks) {
        for (const auto &bookEntry : *FBooks) {
            survey(*bookEntry.Item);
        }
    }
    for (const auto &added : FAddedDirs) {
        survey(*added);
    }
    return replaced;
}

void TMainForm::DropArticle(TArticle *article) {
    FDroppedArticles.insert(article);
    // A folded book leaves it out when its nodes are made.
    QTreeWidgetItem *node = TTreePlace::FindArticle(RzCheckTree1, article->Id, false);
    if (node == nullptr || TreeNodes::Article(node) != article) {
        return;
    }
    if (FCurrentArticleNode == node) {
        FCurrentArticleNode = nullptr;
    }
    QTreeWidgetItem *bookNode = node->parent();
    {
        const QSignalBlocker quiet(RzCheckTree1);
        delete node;
    }
    if (bookNode->childCount() > 0) {
        FCheckCascade->UpdateAncestors(bookNode->child(0));
    }
}

int TMainForm::KeptArticleCount(const TDir &book) const {
    int count = book.Articles.Count();
    if (!FDroppedArticles.empty()) {
        for (const auto &entry : book.Articles) {
            count -= static_cast<int>(FDroppedArticles.count(entry.Item.get()));
        }
    }
    return count;
}
