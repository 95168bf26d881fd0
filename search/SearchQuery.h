#pragma once

#include "search/SearchTypes.h"

#include <QString>
#include <QStringList>

#include <utility>

// A query as the user typed it, folded (TTextFold) and cut at white space into terms.
// An article matches when every term occurs in its folded fields of the scope as a
// substring: a term of one or two characters included, in any order.
class TSearchQuery {
public:
    TSearchQuery(const QString &text, TSearchScope scope);

    const QStringList &Terms() const { return FTerms; }
    TSearchScope Scope() const { return FScope; }
    bool IsEmpty() const { return FTerms.isEmpty(); }

    // Whether an article matches; the fields are folded already.
    bool Matches(const QString &foldedTitle, const QString &foldedAuthor,
                 const QString &foldedText) const;
    // The first place in a folded text where any term occurs, and the length of that term;
    // -1 when none does.
    std::pair<qsizetype, qsizetype> FirstMatch(const QString &foldedText) const;

private:
    QStringList FTerms;
    TSearchScope FScope;
};

// True for the characters that separate the terms of a query; the index leaves them out.
inline bool IsTermSeparator(QChar c) {
    return c.isSpace();
}
