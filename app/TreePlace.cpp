/*
 * Captures the library tree's place before a rebuild and finds it again among the new nodes. Of
 * records the root's expansion, the folded names of expanded books, the scroll value, and the
 * selected node by level, book name, article Id and title, with the Ids around it.
 * RestoreExpansion and Current unfold books as needed and match new nodes by those names and Ids;
 * RestoreScroll lays the rows out itself, so it can follow expansion. FindArticle and FindBook
 * search the root's books one by one.
 */
#include "app/TreePlace.h"

#include "app/TreeNodes.h"
#include "store/BookName.h"

#include <QHash>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

QTreeWidgetItem *ArticleIn(const QTreeWidgetItem *bookNode, int id) {
    // A null or folded book has no children, so nothing is found there.
    for (int a = 0; bookNode != nullptr && a < bookNode->childCount(); ++a) {
        QTreeWidgetItem *node = bookNode->child(a);
        // Every child of a book node is an article node, so no level check is needed.
        if (TreeNodes::ArticleOfNode(node)->Id == id) {
            return node;
        }
    }
    return nullptr;
}

bool Holds(const TDir &book, int id) {
    // Searches the book record's own list, which holds every article even while the book node is
    // folded.
    return std::any_of(book.Articles.begin(), book.Articles.end(),
                       [id](const auto &entry) { return entry.Item->Id == id; });
}

} // namespace

TTreePlace TTreePlace::Of(const QTreeWidget *tree) {
    TTreePlace place;
    place.FScroll = tree->verticalScrollBar()->value();
    const QTreeWidgetItem *root = tree->topLevelItem(0);
    if (root == nullptr) {
        return place;
    }
    place.FRootExpanded = root->isExpanded();
    for (int b = 0; b < root->childCount(); ++b) {
        const QTreeWidgetItem *bookNode = root->child(b);
        if (bookNode->isExpanded()) {
            // Kept in FoldBookName's form and looked up the same way in RestoreExpansion.
            place.FExpandedBooks.insert(FoldBookName(TreeNodes::Book(bookNode)->Name));
        }
    }
    const QTreeWidgetItem *current = tree->currentItem();
    if (current == nullptr) {
        return place;
    }
    place.FLevel = TreeNodes::Level(current);
    if (place.FLevel == 1) {
        place.FBook = TreeNodes::Book(current)->Name;
    } else if (place.FLevel == 2) {
        const QTreeWidgetItem *bookNode = current->parent();
        place.FBook = TreeNodes::Book(bookNode)->Name;
        place.FArticleId = TreeNodes::Article(current)->Id;
        place.FArticleTitle = TreeNodes::Article(current)->Title;
        // indexOfChild takes a non-const pointer; nothing is changed through it.
        const int at = bookNode->indexOfChild(const_cast<QTreeWidgetItem *>(current));
        // Following runs forward and Preceding backward, each nearest first: a selection at index
        // 2 of 5 gives the Ids at indexes 3, 4 and 1, 0.
        for (int a = at + 1; a < bookNode->childCount(); ++a) {
            place.FFollowing.append(TreeNodes::ArticleOfNode(bookNode->child(a))->Id);
        }
        for (int a = at - 1; a >= 0; --a) {
            place.FPreceding.append(TreeNodes::ArticleOfNode(bookNode->child(a))->Id);
        }
    }
    return place;
}

void TTreePlace::RestoreExpansion(QTreeWidget *tree) const {
    QTreeWidgetItem *root = tree->topLevelItem(0);
    if (root == nullptr) {
        return;
    }
    root->setExpanded(FRootExpanded);
    // No book to expand, so the loop over every book is skipped.
    if (FExpandedBooks.isEmpty()) {
        return;
    }
    for (int b = 0; b < root->childCount(); ++b) {
        QTreeWidgetItem *bookNode = root->child(b);
        if (FExpandedBooks.contains(FoldBookName(TreeNodes::Book(bookNode)->Name))) {
            TreeNodes::Unfold(bookNode); // the tree's signals may be blocked
            bookNode->setExpanded(true);
        }
    }
}

QTreeWidgetItem *TTreePlace::Current(QTreeWidget *tree) const {
    QTreeWidgetItem *root = tree->topLevelItem(0);
    // FLevel is -1 when nothing was selected.
    if (root == nullptr || FLevel < 0) {
        return nullptr;
    }
    if (FLevel == 0) {
        return root;
    }
    QTreeWidgetItem *bookNode = FindBook(tree, FBook);
    if (bookNode == nullptr) {
        return root;
    }
    if (FLevel == 1) {
        return bookNode;
    }
    // The article's book may be folded; its article nodes must exist before they can be matched.
    TreeNodes::Unfold(bookNode);
    QHash<int, QTreeWidgetItem *> articles;
    articles.reserve(bookNode->childCount());
    for (int a = 0; a < bookNode->childCount(); ++a) {
        // An Id-to-node map lets each neighbour Id below be looked up without scanning the
        // children again.
        articles.insert(TreeNodes::ArticleOfNode(bookNode->child(a))->Id, bookNode->child(a));
    }
    if (QTreeWidgetItem *node = articles.value(FArticleId)) {
        return node;
    }
    // Replaced by a row of the same title (the import's replace rule): the same article.
    for (int a = 0; a < bookNode->childCount(); ++a) {
        // Column 0 of an article node is read from its header's title.
        if (bookNode->child(a)->text(0) == FArticleTitle) {
            return bookNode->child(a);
        }
    }
    // Following is tried before Preceding, so the next surviving article wins over the previous
    // one.
    for (const QList<int> *ids : {&FFollowing, &FPreceding}) {
        for (const int id : *ids) {
            if (QTreeWidgetItem *node = articles.value(id)) {
                return node;
            }
        }
    }
    // No article of the book is left, so the book itself.
    return bookNode;
}

void TTreePlace::RestoreScroll(QTreeWidget *tree) const {
    // The rows are laid out when the tree next paints: lay them out now, so that the scroll
    // bar has its range.
    tree->doItemsLayout();
    // QScrollBar clamps the value to its range when the rebuilt tree is shorter.
    tree->verticalScrollBar()->setValue(FScroll);
}

QTreeWidgetItem *TTreePlace::FindArticle(QTreeWidget *tree, int id, bool unfold) {
    const QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int b = 0; root != nullptr && b < root->childCount(); ++b) {
        QTreeWidgetItem *bookNode = root->child(b);
        // Holds checks the record first, so only the book that has the article is unfolded, not
        // every folded book passed over.
        if (unfold && !TreeNodes::Unfolded(bookNode) && Holds(*TreeNodes::Book(bookNode), id)) {
            TreeNodes::Unfold(bookNode);
        }
        if (QTreeWidgetItem *node = ArticleIn(bookNode, id)) {
            return node;
        }
    }
    return nullptr;
}

QTreeWidgetItem *TTreePlace::FindBook(const QTreeWidget *tree, const QString &name) {
    const QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int b = 0; root != nullptr && b < root->childCount(); ++b) {
        QTreeWidgetItem *bookNode = root->child(b);
        // The first book in tree order whose name SameBookName matches wins.
        if (SameBookName(TreeNodes::Book(bookNode)->Name, name)) {
            return bookNode;
        }
    }
    return nullptr;
}
