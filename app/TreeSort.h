#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QTreeWidgetItem;
class TArticle;

// The orders in which the articles of each book can be listed; the number is the one kept in
// Config.ini and the place in the window's choice.
enum class TTreeSortOrder : unsigned char {
    Given = 0,  // as the library lists them (the books' stored order)
    Pinyin = 1, // by title, in the pinyin order of Chinese dictionaries
    WordCount = 2,
    Added = 3,    // by id: the order they were stored
    TimesRead = 4 // most read first
};

namespace TreeSort {

// The names the window offers, in the orders' numbering.
QStringList OrderNames();
// The order of a number; Given for a number that names none.
TTreeSortOrder OrderOf(int number);

// What an article is sorted by, as bytes compared from the first: ties fall back to the
// given order.
QByteArray Key(const TArticle &article, TTreeSortOrder order);

// Puts the article nodes of a book into the order, given order between equals. The nodes
// themselves stay (ticks, selection and hidden rows move with them).
void SortBook(QTreeWidgetItem *bookNode, TTreeSortOrder order);
// The same for articles whose nodes are not made yet.
void SortArticles(QList<TArticle *> &articles, TTreeSortOrder order);

} // namespace TreeSort
