#pragma once

#include "reading/ArticleSource.h"
#include "reading/ReaderService.h"

// The articles of one reading as both reader windows see them: the list handed to RunReading
// and, when the host attached one (reading/ArticleSource.h), the source their lines come from.
// With a source the lines of one article are held at a time, those of the article asked for
// last, so a reading of a whole library holds one text.
class TReadingArticles {
public:
    explicit TReadingArticles(const TArticleDTOList &articles, IArticleSource *source = nullptr);

    int Count() const { return static_cast<int>(FArticles.size()); }
    bool IsEmpty() const { return FArticles.isEmpty(); }

    // The article at a place of the list (0 is the first) with its lines. With a source the
    // reference holds until another article is asked for.
    const TArticleDTO &At(int article) const;

private:
    TArticleDTOList FArticles; // shared with the host's list, not copied
    IArticleSource *FSource;
    mutable int FHeldArticle = -1;
    mutable TArticleDTO FHeld;
};
