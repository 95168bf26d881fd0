/*
 * Turns each visit a reader module reports into a stored reading record. An article read to its
 * end also has its use rate raised and is kept for the comprehension step. Every write to the
 * store goes through Stored, which catches any exception and keeps only the first failure's
 * message, so nothing thrown reaches the module's calling code.
 */
#include "app/ReadingRecorder.h"

#include "store/BlockModal.h"
#include "store/IBlockService.h"
#include <exception>
#include <utility>

TReadingRecorder::TReadingRecorder(IBlockService &service, int method, QList<TArticle *> articles)
    : FService(service), FMethod(method), FArticles(std::move(articles)) {}

int TReadingRecorder::StartOffset(int article) const {
    // Articles without a stored offset start at 0.
    return FStartOffsets.value(article, 0);
}

TReadingRecord TReadingRecorder::RecordOf(const TArticleReading &reading,
                                          const TArticle &article) const {
    TReadingRecord record;
    record.Started = reading.Started;
    record.Method = FMethod;
    record.ArticleId = article.Id;
    record.Title = article.Title;
    record.Book = article.Dir;
    record.Characters = reading.Characters;
    // The milliseconds are converted to seconds as a fraction.
    record.ActiveSeconds = reading.ActiveMilliseconds / 1000.0;
    record.PaceSet = reading.PaceSet;
    record.ReadToEnd = reading.ReadToEnd;
    record.StopOffset = reading.StopOffset;
    return record;
}

void TReadingRecorder::ArticleRead(const TArticleReading &reading) {
    // An index outside the list is dropped.
    if (reading.Article < 0 || reading.Article >= FArticles.size()) {
        return; // not an article of this reading
    }
    TArticle &article = *FArticles.at(reading.Article);
    TReadingRecord record = RecordOf(reading, article);
    if (!Stored([&] { FService.AddReadingRecord(record); })) {
        // Id 0 marks a record that failed to store, so StoreComprehension skips it later.
        record.Id = 0;
    }
    if (!record.ReadToEnd) {
        return;
    }
    // The header's use rate rises only when the store accepted the increase, which keeps it in
    // step with the stored count.
    if (Stored([&] { FService.IncreaseUseRate(article.Id); })) {
        ++article.UseRate;
    }
    FFinished.append({reading.Article, record});
}

void TReadingRecorder::StoreComprehension(const TFinished &visit, int percent) {
    if (visit.Record.Id == 0) {
        return; // the record itself was not stored; its failure is already kept
    }
    Stored([&] { FService.SetComprehension(visit.Record.Id, percent); });
}

bool TReadingRecorder::Stored(const std::function<void()> &write) {
    try {
        write();
        return true;
    } catch (const std::exception &error) {
        KeepFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        KeepFailure(QString());
    }
    return false;
}

void TReadingRecorder::KeepFailure(const QString &message) {
    // Only the first failure is kept, and an empty message is replaced with a fixed text.
    if (FStoreFailure.isEmpty()) {
        FStoreFailure = message.isEmpty() ? QStringLiteral("未知错误") : message;
    }
}
