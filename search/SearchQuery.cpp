/*
 * Folds the typed text and cuts it at term separators into distinct, non-empty terms, kept in the
 * order typed. Matches requires every term to occur in at least one of the scope's folded fields.
 * FirstMatch finds the earliest place any term occurs.
 */
#include "search/SearchQuery.h"

#include "search/TextFold.h"

TSearchQuery::TSearchQuery(const QString &text, TSearchScope scope) : FScope(scope) {
    const QString folded = TTextFold::Instance().Fold(text);
    QString term;
    // Skips empty terms left by runs of separators, and repeated terms, so "阅读  阅读" gives the
    // single term "阅读".
    const auto endTerm = [&] {
        if (!term.isEmpty() && !FTerms.contains(term)) {
            FTerms.append(term);
        }
        term.clear();
    };
    for (const QChar c : folded) {
        if (IsTermSeparator(c)) {
            endTerm();
        } else {
            term += c;
        }
    }
    // Closes the last term, which no separator follows.
    endTerm();
}

bool TSearchQuery::Matches(const QString &foldedTitle, const QString &foldedAuthor,
                           const QString &foldedText) const {
    // A query with no terms matches nothing, not every article.
    if (FTerms.isEmpty()) {
        return false;
    }
    for (const QString &term : FTerms) {
        bool found = false;
        switch (FScope) {
        case TSearchScope::All:
            found = foldedTitle.contains(term) || foldedAuthor.contains(term) ||
                    foldedText.contains(term);
            break;
        case TSearchScope::Title:
            found = foldedTitle.contains(term);
            break;
        case TSearchScope::Author:
            found = foldedAuthor.contains(term);
            break;
        case TSearchScope::Text:
            found = foldedText.contains(term);
            break;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

std::pair<qsizetype, qsizetype> TSearchQuery::FirstMatch(const QString &foldedText) const {
    std::pair<qsizetype, qsizetype> first{-1, 0};
    for (const QString &term : FTerms) {
        const qsizetype at = foldedText.indexOf(term);
        // The earliest start wins; on a tie the term listed first keeps it: terms "ab" and "abc"
        // both found at 3 give (3, 2).
        if (at >= 0 && (first.first < 0 || at < first.first)) {
            first = {at, term.size()};
        }
    }
    return first;
}
