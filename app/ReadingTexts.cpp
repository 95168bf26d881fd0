/*
 * Serves a reading's article texts from the block service. Titles reads no text, WithLines and
 * Article read the library and let its errors pass, and ArticleLines reads one article when the
 * module asks, holding back any error.
 */
#include "app/ReadingTexts.h"

#include "store/BlockModal.h"
#include "store/IBlockService.h"

#include <exception>
#include <utility>

namespace {

// Copies only title and author, so Lines stays empty, which is what Titles hands a module that
// reads through the source.
TArticleDTO Heading(const TArticle &record) {
    TArticleDTO dto;
    dto.Title = record.Title;
    dto.Author = record.Author;
    return dto;
}

} // namespace

TReadingTexts::TReadingTexts(IBlockService &service, QList<TArticle *> records)
    : FService(service), FRecords(std::move(records)) {}

TArticleDTOList TReadingTexts::Titles() const {
    TArticleDTOList articles;
    articles.reserve(FRecords.size());
    for (const TArticle *record : FRecords) {
        articles.append(Heading(*record));
    }
    return articles;
}

TArticleDTOList TReadingTexts::WithLines() const {
    TArticleDTOList articles;
    articles.reserve(FRecords.size());
    for (int i = 0; i < Count(); ++i) {
        articles.append(Article(i));
    }
    return articles;
}

TArticleDTO TReadingTexts::Article(int article) const {
    const TArticle &record = *FRecords.at(article);
    TArticleDTO dto = Heading(record);
    dto.Lines = FService.GetArticleText(record.Id).Lines();
    return dto;
}

QStringList TReadingTexts::ArticleLines(int article) {
    // An index outside the list gives no lines and records no failure.
    if (article < 0 || article >= Count()) {
        return {};
    }
    try {
        return FService.GetArticleText(FRecords.at(article)->Id).Lines();
    } catch (const std::exception &error) {
        // Only the first failure is kept, so a library failing on every article leaves the
        // earliest message.
        if (FReadFailure.isEmpty()) {
            FReadFailure = QString::fromUtf8(error.what());
        }
    } catch (...) {
        if (FReadFailure.isEmpty()) {
            FReadFailure = QStringLiteral("未知错误");
        }
    }
    return {};
}
