#pragma once

#include "reading/ArticleSource.h"
#include "reading/ReaderService.h"

#include <QList>
#include <QString>
#include <QStringList>

class IBlockService;
class TArticle;

// The articles of one reading, their texts read from the library when the reading needs them:
// all of them before it for a module of the bare contract, one at a time through the source
// (reading/ArticleSource.h) for a module that offers AttachArticleSource, so that a reading of
// the whole library neither waits for every text nor holds them all.
class TReadingTexts final : public IArticleSource {
public:
    // `records` are the headers of the reading's articles, in reading order.
    TReadingTexts(IBlockService &service, QList<TArticle *> records);

    int Count() const { return static_cast<int>(FRecords.size()); }
    const QList<TArticle *> &Records() const { return FRecords; }

    // The list for a module that takes its texts from the source: titles and authors only.
    TArticleDTOList Titles() const;
    // The list for a module of the bare contract: every article with its lines, one read of the
    // library per article. The library's error passes.
    TArticleDTOList WithLines() const;
    // One article with its lines as the library holds them now; the library's error passes.
    TArticleDTO Article(int article) const;

    // For the module: the lines of one article. A failure of the library gives no lines and is
    // kept (the first one) for the message after the reading.
    QStringList ArticleLines(int article) override;
    const QString &ReadFailure() const { return FReadFailure; }

private:
    IBlockService &FService;
    QList<TArticle *> FRecords;
    QString FReadFailure;
};
