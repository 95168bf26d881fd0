#pragma once

#include "reading/ReadingLog.h"
#include "store/ReadingRecord.h"

#include <QList>
#include <QString>

#include <functional>

class IBlockService;
class TArticle;

// The host's reading log for one reading: turns each visit a reader module reports into a
// stored training record, and counts each article read to its end in its use rate. The
// articles are the headers of the list handed to the module, in the same order.
//
// Nothing raised by the store leaves ArticleRead (it is called from the module's code): the
// first failure is kept for the one message after the reading, and the reading goes on.
class TReadingRecorder final : public IReadingLog {
public:
    // `method` is the reading button's tag; `articles` the headers of the list, whose UseRate
    // follows the stored count.
    TReadingRecorder(IBlockService &service, int method, QList<TArticle *> articles);

    // Where each article's reading begins (index into its lines joined with '\n'); missing
    // places begin at 0.
    void SetStartOffsets(const QList<int> &offsets) { FStartOffsets = offsets; }
    int StartOffset(int article) const override;
    void ArticleRead(const TArticleReading &reading) override;

    // A visit read to its end: the article's place in the list and its record (Id 0 when it
    // could not be stored).
    struct TFinished {
        int Article = 0;
        TReadingRecord Record;
    };
    // The finished visits in the order they were reported.
    const QList<TFinished> &Finished() const { return FFinished; }

    // Stores a comprehension score on a finished visit's record; a failure is kept as the
    // store's failures are.
    void StoreComprehension(const TFinished &visit, int percent);

    // The message of the first failure to store, empty when everything was stored.
    const QString &StoreFailure() const { return FStoreFailure; }

private:
    TReadingRecord RecordOf(const TArticleReading &reading, const TArticle &article) const;
    // Runs one write of the store; false (the failure kept) when it raised.
    bool Stored(const std::function<void()> &write);
    void KeepFailure(const QString &message);

    IBlockService &FService;
    int FMethod;
    QList<TArticle *> FArticles;
    QList<int> FStartOffsets;
    QList<TFinished> FFinished;
    QString FStoreFailure;
};
