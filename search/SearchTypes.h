#pragma once

#include <QList>
#include <QString>

// Where a query looks: title, author and text together (each term in any of them), or one.
enum class TSearchScope { All, Title, Author, Text };

// One article found: its place in the library and a short piece of its text around the
// first match in the text (the text's beginning when only title or author matched).
struct TSearchHit {
    int Id = 0;
    QString Book;
    QString Title;
    QString Snippet;
};

// The hits in the tree's order (books in the order the tree shows them, then each book's
// articles in theirs), at most the limit asked for, and how many articles match in all, with
// the ids of all of them in the same order (for filtering a tree without reading every hit).
struct TSearchResult {
    QList<TSearchHit> Hits;
    int Total = 0;
    QList<int> Ids;
};
