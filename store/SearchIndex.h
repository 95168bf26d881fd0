#pragma once

#include "search/SearchQuery.h"
#include "search/SearchTypes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class TDm;

// The library's search index (tables SEARCH_INDEX and SEARCH_META, made by DatabaseSetup)
// kept on the data module's connection. The article service calls these inside the
// transaction of each change of an article, so the index never disagrees with the rows.
namespace SearchIndex {

enum class TState {
    Absent, // an older library, or one made by another program
    Stale,  // built with another fold (a changed OpenCC table): to be built again
    Current
};

// Progress of building: articles done of the total.
using TProgress = std::function<void(int done, int total)>;

TState State(TDm &dm);
// Around every transaction of the store that changes articles: the mark that tells the
// index's triggers this writer keeps the index itself. Another writer's change (an older
// program, a tool) makes the index stale, and it is built again.
void BeginWriting(TDm &dm);
void EndWriting(TDm &dm);
// Adds the tables when absent and fills the index from every row, in the caller's
// transaction. The progress is told at the start, every few hundred articles and at the end.
void Build(TDm &dm, const TProgress &progress);

// Adds the words of a stored article, read from its row just written (what SQLite stored,
// so that removing it later gives the very same words). Does nothing when the index is not
// current.
void AddArticle(TDm &dm, int id);
// Takes the words of stored articles out, read from their rows: call before the rows change
// or go. Does nothing when the index is not current.
void RemoveArticles(TDm &dm, const QList<int> &ids);

// The articles of the library in the tree's order (books where their first article comes,
// named as it names them; each book's articles in the order of their ids), kept between
// searches: a query that matches most of a large library is sorted without reading its rows.
// The owner calls Forget() after each change it makes; a change by another connection is
// seen by SQLite's data_version.
class TTreeOrder {
public:
    // The position of a library article in the tree; -1 for any other row.
    int Position(int id) const { return FPositions.value(id, -1); }
    const QString &BookAt(int position) const { return FBookNames[FBookOf[size_t(position)]]; }
    void Forget() { FValid = false; }
    // Reads the order again when it is not known or the file changed elsewhere.
    void Refresh(TDm &dm);

private:
    bool FValid = false;
    int FDataVersion = -1;
    QHash<int, int> FPositions;
    std::vector<int> FBookOf;
    QList<QString> FBookNames;
};

// The matches of a query. With useIndex the index gives the candidates (it must be
// current) for the articles it holds, and the articles above a bulk work's note (see
// SearchPending.h) are read and folded; without it every article is. Both give the same
// result.
TSearchResult Find(TDm &dm, const TSearchQuery &query, int limit, bool useIndex, TTreeOrder &order);

} // namespace SearchIndex
