#pragma once

#include "store/BlockModal.h"

#include <QByteArray>
#include <QList>

#include <functional>

class QTreeWidgetItem;

// The nodes of the library tree: the root (level 0), the books (level 1) and their articles
// (level 2). Book and article nodes point at records that the window owns; every node starts
// unchecked and is made outside the tree, so that whole levels can be added at once.
//
// A book's article nodes are made when they are first needed (the book is expanded, searched,
// or one of its articles is selected): a library of 100,000 articles then starts with its
// books only. Until then the book is folded: it shows an expander when it holds articles, and
// its check state, checked or unchecked, stands for every article it holds.
namespace TreeNodes {

// The articles a folded book shows once unfolded, in the tree's order.
using TArticleLister = std::function<QList<TArticle *>(const TDir &book)>;

// The tree's columns: the caption (with the check box) and the article columns the user can
// show beside it.
enum TColumn : unsigned char { Caption = 0, Author = 1, WordCount = 2, TimesRead = 3 };
inline constexpr int ColumnCount = 4;

QTreeWidgetItem *MakeRoot();
// A folded book node; the lister, which must outlive the node, gives its articles.
QTreeWidgetItem *MakeBook(TDir *book, const TArticleLister *lister);
QTreeWidgetItem *MakeArticle(TArticle *article);

// The level of a node: 0 the root, 1 a book, 2 an article.
int Level(const QTreeWidgetItem *node);

// The record behind a book or article node; null for a node of another level.
TDir *Book(const QTreeWidgetItem *node);
TArticle *Article(const QTreeWidgetItem *node);
// The record of an article node, also one not yet in a tree.
TArticle *ArticleOfNode(const QTreeWidgetItem *node);

// Whether a book node's article nodes are made (a node of another level has none to make).
bool Unfolded(const QTreeWidgetItem *node);
// Makes the article nodes of a folded book node, each checked as the book is; nothing for an
// unfolded book or a node of another level.
void Unfold(QTreeWidgetItem *node);
// Takes the article nodes of a collapsed book node out again, when the book's check state
// stands for all of them (none is ticked differently) and none is the tree's current node.
// True when the book is folded afterwards.
bool Fold(QTreeWidgetItem *node);
// A folded book node whose book got articles shows its expander.
void ShowFoldedArticles(QTreeWidgetItem *bookNode);

// Fills an article node's caption and columns from its record (after a save or a reading).
void ShowArticle(QTreeWidgetItem *articleNode);

// What an article node is sorted by (TreeSort); nodes with equal keys keep the order in
// which they were made, which is the library's own order.
void SetSortKey(QTreeWidgetItem *articleNode, const QByteArray &key);

} // namespace TreeNodes
