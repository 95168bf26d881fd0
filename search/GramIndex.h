#pragma once

#include "search/SearchQuery.h"

#include <QString>

// The words the full-text index holds for an article, and the expression that finds the
// candidates of a query. Each folded field gives every character (unigram) and every pair of
// neighbouring characters (bigram) that holds no term separator, as a word of the field's
// letter (t title, a author, x text) and the UTF-16 units in hexadecimal: "x9605" for 阅,
// "x96058bfb" for 阅读. SQLite's plain "ascii" tokenizer reads such words unchanged, so the
// index needs nothing registered on the connection.
//
// A term of one or two units is in a field exactly when its word is: the index alone answers
// it. A longer term needs all its bigrams, which every field holding the term has, but a
// field may have them without the term; such candidates are checked on their text.
namespace GramIndex {

// The words of one article, each once, separated by spaces.
QString ArticleWords(const QString &foldedTitle, const QString &foldedAuthor,
                     const QString &foldedText);
// The FTS5 expression that every matching article satisfies; "" for an empty query.
QString CandidateExpression(const TSearchQuery &query);
// True when the candidates are exactly the matches (no term longer than two units).
bool CandidatesAreExact(const TSearchQuery &query);

} // namespace GramIndex
