#pragma once

#include <QList>
#include <QSet>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Where the user was in the library tree: the books expanded, the node selected and the
// scroll position, kept through a rebuild of the nodes. Nodes are named by what they show (a
// book by its folded name, an article by its Id), so the new nodes of the same books and
// articles take the old ones' place.
class TTreePlace {
public:
    // The place of a tree as it is now.
    static TTreePlace Of(const QTreeWidget *tree);

    // Expands the root and the books of the rebuilt tree that were expanded (unfolded).
    void RestoreExpansion(QTreeWidget *tree) const;
    // The node standing for the selected one in the rebuilt tree: the same node; for an
    // article that is gone, the next article of its book that is still there (in the order
    // the tree showed them), else the previous one, else the book; for a book that is gone,
    // the root. An article replaced by a row of the same title in its book is the same.
    // Null when nothing was selected or the tree is empty.
    QTreeWidgetItem *Current(QTreeWidget *tree) const;
    // Scrolls the rebuilt tree to where it was.
    void RestoreScroll(QTreeWidget *tree) const;

    // The article node of that Id in the tree, its book unfolded when it is folded and
    // unfold is set; null when there is none.
    static QTreeWidgetItem *FindArticle(QTreeWidget *tree, int id, bool unfold = true);
    // The first book node of that name (compared as the database compares book names).
    static QTreeWidgetItem *FindBook(const QTreeWidget *tree, const QString &name);

private:
    bool FRootExpanded = false;
    QSet<QString> FExpandedBooks; // folded names
    int FScroll = 0;
    int FLevel = -1; // of the selected node; -1 when none
    QString FBook;   // the selected node's book
    int FArticleId = 0;
    QString FArticleTitle;
    QList<int> FFollowing; // the articles after the selected one, nearest first
    QList<int> FPreceding; // the articles before it, nearest first
};
