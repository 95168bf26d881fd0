/*
 * Without a source, hands back the listed article; with one, keeps a copy of the last article
 * asked for, its lines fetched from the source.
 */
#include "ReadingArticles.h"

TReadingArticles::TReadingArticles(const TArticleDTOList &articles, IArticleSource *source)
    : FArticles(articles), FSource(source) {}

const TArticleDTO &TReadingArticles::At(int article) const {
    if (FSource == nullptr) {
        return FArticles.at(article);
    }
    if (article != FHeldArticle) {
        FHeld = FArticles.at(article);
        FHeld.Lines = FSource->ArticleLines(article);
        FHeldArticle = article;
    }
    return FHeld;
}
