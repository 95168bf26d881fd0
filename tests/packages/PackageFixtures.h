#pragma once

#include "store/BlockModal.h"
#include "store/IBlockService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Package files written by hand for the tests: a document as text, compressed with zlib.
namespace PackageFixtures {

// The values of one record; every field may be replaced by raw XML (the element left out,
// doubled, or holding something that is no number).
struct TRecord {
    QString Id = QStringLiteral("7");
    QString Language = QStringLiteral("zh");
    QString EditionName = QStringLiteral("PS.A.0");
    QString Grade = QStringLiteral("3");
    QString Type = QStringLiteral("3");
    QString Title = QStringLiteral("标题");
    QString Author = QStringLiteral("作者");
    QString Dir = QStringLiteral("书");
    QString Text = QStringLiteral("正文\r\n");
    QString WordCount = QStringLiteral("2");
    QString UseRate = QStringLiteral("0");
    // An element name whose element is left out of the record.
    QString Missing;
};

// "<Record>" with the eleven elements in the writer's order, each value in one CDATA.
QByteArray RecordXml(const TRecord &record);

// The declaration (encoding GB2312), then the root EARTICLE.DB around the given XML; all in
// code page 936.
QByteArray Document(const QByteArray &body);

QByteArray Zlib(const QByteArray &bytes, int level = 9);
QByteArray Inflated(const QByteArray &zlibBytes);

// Every article of the books, in the order of the library tree.
QList<TArticle *> AllArticles(const TBookList &books);

// One run of mxtool as a user runs it: its exit status (-1 when it crashed or hung for a
// minute), its output lines and its error text.
struct TToolRun {
    int ExitCode = -1;
    QStringList Out; // stdout, line by line
    QString Err;
};
TToolRun RunTool(const QStringList &args);

} // namespace PackageFixtures

// An article service that passes every operation on to another and lets a test change two:
// the read-only flag, and a hook run before each GetArticleText.
class TServiceDecorator : public IBlockService {
public:
    explicit TServiceDecorator(IBlockServicePtr inner) : FInner(std::move(inner)) {}

    bool ReadOnly = false;
    std::function<void(int id)> BeforeGetArticleText;

    QStringList GetDirNames() override { return FInner->GetDirNames(); }
    std::unique_ptr<TBookList> GetArticles() override { return FInner->GetArticles(); }
    QList<TArticle *> AddArticlesAfter(int lastId, TBookList &books) override {
        return FInner->AddArticlesAfter(lastId, books);
    }
    QSet<int> GetArticleIds() override { return FInner->GetArticleIds(); }
    TLineList GetArticleText(int id) override {
        if (BeforeGetArticleText) {
            BeforeGetArticleText(id);
        }
        return FInner->GetArticleText(id);
    }
    void IncreaseUseRate(int id) override { FInner->IncreaseUseRate(id); }
    void SaveNewArticle(TArticle &article, const TLineList &lines) override {
        FInner->SaveNewArticle(article, lines);
    }
    void SaveLongArticle(TArticle &article, const TLineList &lines) override {
        FInner->SaveLongArticle(article, lines);
    }
    int UpdateArticle(const TArticle &article, const TLineList &lines) override {
        return FInner->UpdateArticle(article, lines);
    }
    void RenameDir(const QString &oldName, const QString &newName) override {
        FInner->RenameDir(oldName, newName);
    }
    void DeleteArticles(const QList<TArticle *> *articles) override {
        FInner->DeleteArticles(articles);
    }
    bool IsReadOnly() const override { return ReadOnly; }
    void AddReadingRecord(TReadingRecord &record) override { FInner->AddReadingRecord(record); }
    void SetComprehension(qint64 recordId, int percent) override {
        FInner->SetComprehension(recordId, percent);
    }
    QList<TReadingRecord> GetReadingRecords(const QDateTime &since) override {
        return FInner->GetReadingRecords(since);
    }
    std::optional<TReadingRecord> LastReadingOf(int articleId) override {
        return FInner->LastReadingOf(articleId);
    }
    void BeginBulk() override { FInner->BeginBulk(); }
    void EndBulk() override { FInner->EndBulk(); }
    bool SearchIndexMissing() override { return FInner->SearchIndexMissing(); }
    void BuildSearchIndex(const std::function<void(int, int)> &progress) override {
        FInner->BuildSearchIndex(progress);
    }
    int IndexPendingArticles(int most) override { return FInner->IndexPendingArticles(most); }
    TSearchResult Search(const QString &query, TSearchScope scope, int limit) override {
        return FInner->Search(query, scope, limit);
    }
    void Backup(const QString &target) override { FInner->Backup(target); }
    QString Restore(const QString &source) override { return FInner->Restore(source); }

private:
    IBlockServicePtr FInner;
};
