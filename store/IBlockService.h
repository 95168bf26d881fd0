#pragma once

#include "search/SearchTypes.h"
#include "store/BlockModal.h"
#include "store/LineList.h"
#include "store/ReadingRecord.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The article service: the only way into the article database. One instance is shared by
// reference counting (std::shared_ptr) between the main window and the windows it hands it
// to. Every operation raises EDatabaseError with the database's message on failure.
class IBlockService {
public:
    virtual ~IBlockService() = default;

    // The names of all books of this library, in the order the database returns them.
    virtual QStringList GetDirNames() = 0;
    // The whole library as headers grouped into books; the caller owns the result.
    virtual std::unique_ptr<TBookList> GetArticles() = 0;
    // The library's rows after a book list was read, without reading it all again: the
    // headers of the rows whose Id is above lastId (the largest Id the caller holds) filed
    // into `books` as GetArticles files them, into the book of their name or a new book at the
    // end; returns the records added, in the library's order. GetArticleIds gives the Ids of
    // every article GetArticles would list now, to find the rows that left.
    virtual QList<TArticle *> AddArticlesAfter(int lastId, TBookList &books) = 0;
    virtual QSet<int> GetArticleIds() = 0;
    // The text of one article; empty when there is no such row.
    virtual TLineList GetArticleText(int id) = 0;
    virtual void IncreaseUseRate(int id) = 0;
    // Stores a new article, first removing the article of the same title in the same book;
    // the record's Id becomes the new row's ID.
    virtual void SaveNewArticle(TArticle &article, const TLineList &lines) = 0;
    // Stores an article whole, or in numbered parts when its WordCount exceeds the limit.
    // Stored whole, the record receives the new Id; cut into parts, it stays as it was.
    virtual void SaveLongArticle(TArticle &article, const TLineList &lines) = 0;
    // Overwrites every column of the article's row, text included. Returns the number of
    // rows written: 0 when the row is gone (the caller must not report a save then).
    virtual int UpdateArticle(const TArticle &article, const TLineList &lines) = 0;
    // Renames a book in every row of any edition and type; merges with an existing book.
    virtual void RenameDir(const QString &oldName, const QString &newName) = 0;
    // Deletes the given articles by Id; an absent (null) or empty list touches nothing.
    virtual void DeleteArticles(const QList<TArticle *> *articles) = 0;
    // True when the library could only be opened for reading (a read-only file or folder):
    // the window then shows it and disables every command that writes. Every operation that
    // writes then raises EDatabaseError saying, in Chinese, that the library is read-only.
    virtual bool IsReadOnly() const = 0;

    // The training record. AddReadingRecord stores one reading as a user command is stored
    // (durable when it returns) and sets the record's Id; a read-only library raises
    // EDatabaseError, as every write does.
    virtual void AddReadingRecord(TReadingRecord &record) = 0;
    // Stores the percent right of the comprehension check taken after that reading.
    virtual void SetComprehension(qint64 recordId, int percent) = 0;
    // The readings started at or after `since` (all of them when it is invalid), newest first.
    // A library without the record table (a read-only one made earlier) has none.
    virtual QList<TReadingRecord> GetReadingRecords(const QDateTime &since = QDateTime()) = 0;
    // The article's latest reading, if it has one.
    virtual std::optional<TReadingRecord> LastReadingOf(int articleId) = 0;

    // Durability. Each operation that writes, called on its own (a user command), commits
    // with synchronous=FULL and then checkpoints the WAL into Lumo.db: when it returns, the
    // change is on the disk and Lumo.db alone holds it. Bulk work (the package import, the
    // batch text import) stores many articles in a row; between BeginBulk() and EndBulk()
    // the operations commit with synchronous=NORMAL and without a checkpoint, and EndBulk()
    // checkpoints once, which syncs the WAL and Lumo.db: everything stored in the run is on
    // the disk before EndBulk() returns. Call it before reporting the work complete. Calls
    // nest; the outermost EndBulk() checkpoints. Use TBulkWork rather than the two calls.
    virtual void BeginBulk() = 0;
    // Raises EDatabaseError when the checkpoint fails; the bulk work has ended all the same.
    virtual void EndBulk() = 0;

    // Finding articles. The library keeps a search index that every change of an article
    // changes in its own transaction. A library without one (made before it, or by another
    // program) is indexed once: SearchIndexMissing() says so for a library that can be
    // written, and BuildSearchIndex() builds it, telling its progress (articles done of all).
    // Until then Search() reads every article, with the same result (so does a read-only
    // library); it never writes.
    virtual bool SearchIndexMissing() = 0;
    virtual void BuildSearchIndex(const std::function<void(int done, int total)> &progress) = 0;
    // Bulk work leaves the articles it stored out of the index (a search reads them one by
    // one). This indexes the next `most` of them in one transaction and returns how many are
    // left; with most <= 0 (and for a read-only library) it only counts. During bulk work or
    // while another operation holds the library (a nested event loop) it does nothing and
    // returns the count last known. Call it in small steps when the user is idle: each step
    // stands alone.
    virtual int IndexPendingArticles(int most) = 0;
    // The articles of this library where every term of the query (cut at white space) occurs
    // in the scope, letter case, full and half width, traditional and simplified characters
    // ignored; at most limit hits (all when negative) in the tree's order, and the total.
    virtual TSearchResult Search(const QString &query, TSearchScope scope, int limit) = 0;

    // Backup and restore of the whole library file (store/LibraryBackup.h). Backup writes a
    // consistent copy to the target while the library is in use, also read-only, and raises
    // EWriteError ("备份文章库失败……") naming the target when it cannot. Restore puts a checked
    // copy of the source in place of the library, keeps the old one as a dated .bak beside
    // it (returned; empty when there was no library) and opens the restored file, which gets
    // what an older library lacks; it raises EDatabaseError, with the library unchanged, for
    // a source that is no library of this program, a read-only library, one that another
    // program holds open, or during bulk work.
    virtual void Backup(const QString &target) = 0;
    virtual QString Restore(const QString &source) = 0;
};

using IBlockServicePtr = std::shared_ptr<IBlockService>;

// One run of bulk work as a scope:
//     TBulkWork bulk(service);
//     for (...) service.SaveNewArticle(...);   // or SaveLongArticle
//     bulk.Finish();                           // durable from here on; then report success
// Leaving the scope without Finish() (an error, a cancel) still ends the bulk work and
// checkpoints what was stored, but swallows a failure of that checkpoint.
class TBulkWork {
public:
    explicit TBulkWork(IBlockService &service) : FService(&service) { FService->BeginBulk(); }
    ~TBulkWork() {
        if (FService != nullptr) {
            try {
                FService->EndBulk();
            } catch (...) {
                // Already leaving on another path; the commits themselves stand.
            }
        }
    }
    TBulkWork(const TBulkWork &) = delete;
    TBulkWork &operator=(const TBulkWork &) = delete;

    // Ends the bulk work and makes it durable; raises EDatabaseError when that fails.
    void Finish() {
        IBlockService *service = FService;
        FService = nullptr;
        service->EndBulk();
    }

private:
    IBlockService *FService;
};
