#pragma once

#include "store/BlockModal.h"

#include <QByteArray>

class QTreeWidgetItem;

// The nodes of the library tree: the root (level 0), the books (level 1) and their articles
// (level 2). Book and article nodes point at records that the window owns; every node starts
// unchecked and is made outside the tree, so that whole levels can be added at once.
namespace TreeNodes {

// The tree's columns: the caption (with the check box) and the article columns the user can
// show beside it.
enum TColumn : unsigned char { Caption = 0, Author = 1, WordCount = 2, TimesRead = 3 };
inline constexpr int ColumnCount = 4;

QTreeWidgetItem *MakeRoot();
QTreeWidgetItem *MakeBook(TDir *book);
QTreeWidgetItem *MakeArticle(TArticle *article);

// The level of a node: 0 the root, 1 a book, 2 an article.
int Level(const QTreeWidgetItem *node);

// The record behind a book or article node; null for a node of another level.
TDir *Book(const QTreeWidgetItem *node);
TArticle *Article(const QTreeWidgetItem *node);
// The record of an article node, also one not yet in a tree.
TArticle *ArticleOfNode(const QTreeWidgetItem *node);

// Fills an article node's caption and columns from its record (after a save or a reading).
void ShowArticle(QTreeWidgetItem *articleNode);

// What an article node is sorted by (TreeSort); nodes with equal keys keep the order in
// which they were made, which is the library's own order.
void SetSortKey(QTreeWidgetItem *articleNode, const QByteArray &key);

} // namespace TreeNodes
