#include "store/BlockServiceImpl.h"

#include "app/Const.h"
#include "app/GlobalManager.h"
#include "store/LibraryBackup.h"
#include "store/SearchIndex.h"
#include "store/SearchPending.h"
#include "util/Errors.h"
#include "util/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <exception>
#include <limits>

namespace {

// The listings take this library's edition as a quoted literal. Rows of other editions or
// types may share the table; the listings never show them.
const QString EditionFilter = QStringLiteral("'%1'").arg(QLatin1String(LibraryEdition));

const QString PartSeparator = QStringLiteral("_");

// Ids deleted by one statement.
constexpr int DeleteRunLength = 1000;

// What an operation does with the library: only reads, or writes as well.
enum class TUse { Read, Write };

QString ReadOnlyMessage(const TDm &dm) {
    return QStringLiteral("文章库 %1 是只读的（文件或其所在的文件夹不可写），修改无法保存。")
        .arg(QDir::toNativeSeparators(QFileInfo(dm.DatabasePath()).absoluteFilePath()));
}

// One use of the connection by an operation or a private step: opens it when it is not open
// yet and closes it at the end, also on the way out of an error. A step that runs inside an
// operation which already holds the connection (and its transaction) leaves it open. A use
// that writes refuses a read-only library before anything runs, and after a user command
// checkpoints the WAL, so that Lumo.db alone holds the change.
class TConnectionUse {
public:
    explicit TConnectionUse(TDm &dm, TUse use = TUse::Read)
        : FDm(dm), FOwner(!dm.Connected()), FWrites(use == TUse::Write),
          FErrorsBefore(std::uncaught_exceptions()) {
        if (!FOwner) {
            return;
        }
        FDm.Open();
        if (FWrites && FDm.ReadOnly()) {
            FDm.Close();
            throw EDatabaseError(ReadOnlyMessage(FDm));
        }
    }
    ~TConnectionUse() {
        if (!FOwner) {
            return;
        }
        if (std::uncaught_exceptions() > FErrorsBefore) {
            FDm.CloseAfterFailure();
            return;
        }
        FDm.Close();
        if (FWrites) {
            FDm.CheckpointAfterCommand();
        }
    }
    TConnectionUse(const TConnectionUse &) = delete;
    TConnectionUse &operator=(const TConnectionUse &) = delete;

private:
    TDm &FDm;
    bool FOwner;
    bool FWrites;
    int FErrorsBefore;
};

// Runs the work as one transaction: committed when it returns, rolled back when it raises.
template <typename TWork> void RunInTransaction(TDm &dm, TWork &&work) {
    dm.BeginTransaction();
    try {
        SearchIndex::BeginWriting(dm);
        work();
        SearchIndex::EndWriting(dm);
        dm.Commit();
    } catch (...) {
        dm.Rollback();
        throw;
    }
}

// The headers of a library repeat a few texts over and over (language, edition, book,
// often the author): one shared copy of each keeps a large book list small. One pool for
// each column: neighbouring rows mostly repeat the row before, which is compared first.
class TTextPool {
public:
    QString Shared(const QString &text) {
        if (text == FLast) {
            return FLast;
        }
        const auto found = FTexts.constFind(text);
        FLast = found != FTexts.constEnd() ? *found : *FTexts.insert(text);
        return FLast;
    }

private:
    QSet<QString> FTexts;
    QString FLast;
};

// The columns of a header, in the order the listings select them (read by position: a
// listing reads a hundred thousand rows).
const QString HeaderColumns =
    QStringLiteral("ID,LANG,EDITION_NAME,GRADE,TYPE,TITLE,AUTHOR,DIR,WORD_COUNT,USE_RATE");
enum THeaderColumn {
    ColId,
    ColLang,
    ColEdition,
    ColGrade,
    ColType,
    ColTitle,
    ColAuthor,
    ColDir,
    ColWordCount,
    ColUseRate
};

// Reads the ten header columns of the current row, selected as HeaderColumns.
std::unique_ptr<TArticle> ReadArticle(const TDm &dm) {
    auto article = std::make_unique<TArticle>();
    article->Id = dm.FieldAsInteger(ColId);
    article->Lang = dm.FieldAsString(ColLang);
    article->EditionName = dm.FieldAsString(ColEdition);
    article->Grade = dm.FieldAsInteger(ColGrade);
    article->Type = dm.FieldAsInteger(ColType);
    article->Title = dm.FieldAsString(ColTitle);
    article->Author = dm.FieldAsString(ColAuthor);
    article->Dir = dm.FieldAsString(ColDir);
    article->WordCount = dm.FieldAsInteger(ColWordCount);
    article->UseRate = dm.FieldAsInteger(ColUseRate);
    return article;
}

// Files headers into their books, creating a book when its name (letter case ignored) is
// met for the first time: books come in the order of their first article and keep the
// spelling of that article's DIR. The articles of a book mostly come one after another, so
// the book of the row before is tried first.
class TBookFiler {
public:
    explicit TBookFiler(TBookList &books) : FBooks(books) {}

    void File(std::unique_ptr<TArticle> article) {
        if (FLastBook == nullptr || article->Dir != FLastDir) {
            FLastBook = FBooks.Find(article->Dir);
            if (FLastBook == nullptr) {
                auto newBook = std::make_unique<TDir>();
                newBook->Name = article->Dir;
                FLastBook = FBooks.Add(article->Dir, std::move(newBook));
            }
            FLastDir = article->Dir;
        }
        FLastBook->Articles.Add(std::move(article));
    }

private:
    TBookList &FBooks;
    TDir *FLastBook = nullptr;
    QString FLastDir;
};

// Binds the nine header columns that the insert and the update write, in the order of
// their statements.
void BindHeader(TDm &dm, const TArticle &article) {
    dm.BindText(QStringLiteral(":LANG"), article.Lang);
    dm.BindText(QStringLiteral(":EDITION_NAME"), article.EditionName);
    dm.BindInteger(QStringLiteral(":GRADE"), article.Grade);
    dm.BindInteger(QStringLiteral(":TYPE"), article.Type);
    dm.BindText(QStringLiteral(":TITLE"), article.Title);
    dm.BindText(QStringLiteral(":AUTHOR"), article.Author);
    dm.BindText(QStringLiteral(":DIR"), article.Dir);
    dm.BindInteger(QStringLiteral(":WORD_COUNT"), article.WordCount);
    dm.BindInteger(QStringLiteral(":USE_RATE"), article.UseRate);
}

} // namespace

TBlockServiceImpl::TBlockServiceImpl(const QString &databasePath, const TGlobalManager &settings,
                                     TDm::THandlePolicy handlePolicy)
    : FDm(std::make_unique<TDm>(databasePath, handlePolicy)), FSettings(settings) {}

QStringList TBlockServiceImpl::GetDirNames() {
    TConnectionUse use(*FDm);
    QStringList names;
    FDm->SetSql(QStringLiteral("SELECT DISTINCT DIR FROM EARTICLE WHERE EDITION_NAME =") +
                EditionFilter + QStringLiteral(" AND TYPE=3"));
    FDm->OpenQuery();
    while (FDm->Next()) {
        names.append(FDm->FieldAsString(QStringLiteral("DIR")));
    }
    FDm->CloseQuery();
    return names;
}

std::unique_ptr<TBookList> TBlockServiceImpl::GetArticles() {
    TConnectionUse use(*FDm);
    auto books = std::make_unique<TBookList>();
    FDm->SetSql(QStringLiteral("SELECT ") + HeaderColumns +
                QStringLiteral(" FROM EARTICLE WHERE EDITION_NAME =") + EditionFilter +
                QStringLiteral(" AND TYPE=3"));
    FDm->OpenQuery();
    TTextPool langs;
    TTextPool editions;
    TTextPool dirs;
    TTextPool authors;
    TBookFiler filer(*books);
    while (FDm->Next()) {
        std::unique_ptr<TArticle> article = ReadArticle(*FDm);
        article->Lang = langs.Shared(article->Lang);
        article->EditionName = editions.Shared(article->EditionName);
        article->Dir = dirs.Shared(article->Dir);
        article->Author = authors.Shared(article->Author);
        filer.File(std::move(article));
    }
    FDm->CloseQuery();
    return books;
}

TLineList TBlockServiceImpl::GetArticleText(int id) {
    TConnectionUse use(*FDm);
    FDm->SetSql(QStringLiteral("SELECT ID, TEXT FROM EARTICLE WHERE ID=:ID"));
    FDm->BindInteger(QStringLiteral(":ID"), id);
    FDm->OpenQuery();
    if (FDm->Next()) {
        return TLineList::FromStoredText(FDm->FieldAsString(QStringLiteral("TEXT")));
    }
    return TLineList();
}

void TBlockServiceImpl::IncreaseUseRate(int id) {
    TConnectionUse use(*FDm, TUse::Write);
    FDm->CloseQuery();
    FDm->SetSql(QStringLiteral("SELECT USE_RATE FROM EARTICLE WHERE ID=:ID"));
    FDm->BindInteger(QStringLiteral(":ID"), id);
    FDm->OpenQuery();
    // No row, or an empty value, counts as 0.
    const int rate = FDm->Next() ? FDm->FieldAsInteger(QStringLiteral("USE_RATE")) : 0;
    FDm->CloseQuery();

    FDm->SetSql(QStringLiteral("UPDATE EARTICLE SET USE_RATE=:RATE WHERE ID=:ID"));
    FDm->BindInteger(QStringLiteral(":RATE"), rate + 1);
    FDm->BindInteger(QStringLiteral(":ID"), id);
    FDm->ExecSql();
}

void TBlockServiceImpl::SaveNewArticle(TArticle &article, const TLineList &lines) {
    TConnectionUse use(*FDm, TUse::Write);
    // The replace rule runs as one transaction: a failed insert leaves the article it was
    // going to replace in place.
    RunInTransaction(*FDm, [&] { StoreNewArticle(article, lines); });
}

void TBlockServiceImpl::StoreNewArticle(TArticle &article, const TLineList &lines) {
    FTreeOrder.Forget();
    if (const std::unique_ptr<TArticle> found = FindArticle(article.Title, article.Dir)) {
        RemoveArticle(*found);
    }

    FDm->SetSql(
        QStringLiteral("INSERT INTO EARTICLE "
                       "(LANG,EDITION_NAME,GRADE,TYPE,TITLE,AUTHOR,DIR,WORD_COUNT,USE_RATE,[TEXT]) "
                       "VALUES(:LANG, :EDITION_NAME, :GRADE, :TYPE, :TITLE, :AUTHOR, :DIR, "
                       ":WORD_COUNT, :USE_RATE, :TEXT)"));
    BindHeader(*FDm, article);
    FDm->BindText(QStringLiteral(":TEXT"), lines.Text());
    FDm->ExecSql();

    // New keys always grow, so the largest one is the row just inserted.
    int newId = 0;
    FDm->SetSql(QStringLiteral("SELECT MAX(ID) AS ID FROM EARTICLE"));
    FDm->OpenQuery();
    if (FDm->Next()) {
        newId = FDm->FieldAsInteger(QStringLiteral("ID"));
    }
    FDm->CloseQuery();
    article.Id = newId;
    SearchIndex::AddArticle(*FDm, newId);
}

std::unique_ptr<TArticle> TBlockServiceImpl::FindArticle(const QString &title,
                                                         const QString &dirName) {
    TConnectionUse use(*FDm);
    FDm->SetSql(QStringLiteral("SELECT ") + HeaderColumns +
                QStringLiteral(" FROM EARTICLE WHERE TITLE =:TITLE AND TYPE=3 AND DIR=:DIR"));
    FDm->BindText(QStringLiteral(":TITLE"), title);
    FDm->BindText(QStringLiteral(":DIR"), dirName);
    FDm->OpenQuery();
    std::unique_ptr<TArticle> found;
    if (FDm->Next()) {
        found = ReadArticle(*FDm);
    }
    FDm->CloseQuery();
    return found;
}

void TBlockServiceImpl::RemoveArticle(const TArticle &article) {
    TConnectionUse use(*FDm, TUse::Write);
    SearchIndex::RemoveArticles(*FDm, {article.Id});
    FDm->SetSql(QStringLiteral("DELETE FROM EARTICLE WHERE ID=:ID"));
    FDm->BindInteger(QStringLiteral(":ID"), article.Id);
    FDm->ExecSql();
}

void TBlockServiceImpl::SaveLongArticle(TArticle &article, const TLineList &lines) {
    const int limit = FSettings.ContentMaxWordCount;
    const int words = article.WordCount;
    if (words <= limit) {
        SaveNewArticle(article, lines);
        return;
    }
    if (limit < 1) {
        throw EDatabaseError(
            QStringLiteral(
                "文章分篇字数上限 ContentMaxWordCount=%1 无效，必须至少为 1；文章《%2》未保存。")
                .arg(limit)
                .arg(article.Title));
    }

    const int parts = (words - 1) / limit + 1; // rounded up, without overflow
    const int lastSize = words % limit == 0 ? limit : words % limit;
    const QString text = lines.Text();
    // All parts of the article are stored in one transaction, or none is: a failure (or a
    // crash) half-way never leaves an article of which some parts are missing.
    TConnectionUse use(*FDm, TUse::Write);
    RunInTransaction(*FDm, [&] { StoreParts(article, text, parts, limit, lastSize); });
}

void TBlockServiceImpl::StoreParts(const TArticle &article, const QString &text, int parts,
                                   int limit, int lastSize) {
    int cursor = 1;
    for (int k = 1; k <= parts; ++k) {
        TArticle part;
        part.Lang = article.Lang;
        part.EditionName = article.EditionName;
        part.Grade = article.Grade;
        part.Type = article.Type;
        part.UseRate = article.UseRate;
        part.Author = article.Author;
        part.Dir = article.Dir;
        part.Title = article.Title + PartSeparator + QString::number(k);
        const bool last = k == parts;
        part.WordCount = last ? lastSize : limit;

        QString piece = CopyWords(text, cursor, part.WordCount);
        if (last) {
            // What follows the last counted word (closing punctuation and line breaks, or
            // words that the cutting counts but the word count did not) stays in the article.
            piece += text.mid(cursor - 1);
        }
        StoreNewArticle(part, TLineList::FromStoredText(piece));
    }
}

int TBlockServiceImpl::UpdateArticle(const TArticle &article, const TLineList &lines) {
    TConnectionUse use(*FDm, TUse::Write);
    FTreeOrder.Forget();
    int written = 0;
    // The row and its words in the search index change together, or neither does.
    RunInTransaction(*FDm, [&] {
        SearchIndex::RemoveArticles(*FDm, {article.Id});
        FDm->SetSql(QStringLiteral(
            "UPDATE EARTICLE SET "
            "LANG=:LANG,EDITION_NAME=:EDITION_NAME,GRADE=:GRADE,TYPE=:TYPE,TITLE=:TITLE,"
            "AUTHOR=:AUTHOR,DIR=:DIR,WORD_COUNT=:WORD_COUNT,USE_RATE=:USE_RATE,[TEXT]=:TEXT "
            "WHERE ID=:ID"));
        BindHeader(*FDm, article);
        FDm->BindText(QStringLiteral(":TEXT"), lines.Text());
        FDm->BindInteger(QStringLiteral(":ID"), article.Id);
        FDm->ExecSql();
        written = FDm->RowsAffected();
        if (written > 0) {
            SearchIndex::AddArticle(*FDm, article.Id);
        }
    });
    return written;
}

void TBlockServiceImpl::RenameDir(const QString &oldName, const QString &newName) {
    TConnectionUse use(*FDm, TUse::Write);
    FTreeOrder.Forget();
    FDm->SetSql(QStringLiteral("UPDATE EARTICLE SET DIR=:NEWNAME WHERE DIR=:OLDNAME"));
    FDm->BindText(QStringLiteral(":NEWNAME"), newName);
    FDm->BindText(QStringLiteral(":OLDNAME"), oldName);
    FDm->ExecSql();
}

void TBlockServiceImpl::DeleteArticles(const QList<TArticle *> *articles) {
    if (articles == nullptr || articles->isEmpty()) {
        return;
    }
    TConnectionUse use(*FDm, TUse::Write);
    FTreeOrder.Forget();
    // One transaction, and one statement for each run of Ids instead of one per article:
    // deleting a hundred thousand ticked articles takes about as long as a bare DELETE of
    // them, and a failure deletes none. The Ids are numbers, written into the statement.
    RunInTransaction(*FDm, [&] {
        QString idList;
        QList<int> ids;
        int inList = 0;
        const auto deleteListed = [&] {
            SearchIndex::RemoveArticles(*FDm, ids);
            ids.clear();
            FDm->SetSql(QStringLiteral("DELETE FROM EARTICLE WHERE ID IN (") + idList +
                        QLatin1Char(')'));
            FDm->ExecSql();
            idList.clear();
            inList = 0;
        };
        for (const TArticle *article : *articles) {
            if (article == nullptr) {
                continue;
            }
            if (inList > 0) {
                idList += QLatin1Char(',');
            }
            idList += QString::number(article->Id);
            ids.append(article->Id);
            if (++inList == DeleteRunLength) {
                deleteListed();
            }
        }
        if (inList > 0) {
            deleteListed();
        }
    });
    FDm->CloseQuery();
}

bool TBlockServiceImpl::IsReadOnly() const {
    return FDm->ReadOnly();
}

void TBlockServiceImpl::BeginBulk() {
    if (FBulkDepth++ > 0) {
        return;
    }
    FDm->SetBulk(true);
    if (FDm->ReadOnly()) {
        return;
    }
    try {
        TConnectionUse use(*FDm, TUse::Write);
        RunInTransaction(*FDm, [&] { SearchPending::Begin(*FDm); });
    } catch (const EMxError &) {
        // Without the note every article of the run is indexed as it is stored: slower,
        // the same index. A library that fails here fails the first store as well.
    }
}

void TBlockServiceImpl::EndBulk() {
    if (FBulkDepth == 0 || --FBulkDepth > 0) {
        return;
    }
    // Back to user commands first, so that a failing checkpoint leaves no bulk work behind.
    try {
        FDm->SetBulk(false);
    } catch (...) {
        FDm->CloseAfterFailure(); // the next open starts with FULL
        throw;
    }
    // The note of the run stays: its articles join the index in the window's idle steps
    // (IndexPendingArticles), and a search reads them until then.
    try {
        FDm->Checkpoint();
    } catch (...) {
        FDm->CloseAfterFailure(); // closing the file checkpoints once more
        throw;
    }
}

// The training record: one row per visit of an article in a reading.

namespace {

const QString RecordColumns = QStringLiteral(
    "ID,STARTED,METHOD,ARTICLE_ID,TITLE,BOOK,CHARACTERS,ACTIVE_MS,PACE_SET,READ_TO_END,"
    "STOP_OFFSET,COMPREHENSION");

} // namespace

void TBlockServiceImpl::AddReadingRecord(TReadingRecord &record) {
    TConnectionUse use(*FDm, TUse::Write);
    FDm->SetSql(QStringLiteral(
        "INSERT INTO READING_RECORD (STARTED,METHOD,ARTICLE_ID,TITLE,BOOK,CHARACTERS,ACTIVE_MS,"
        "PACE_SET,READ_TO_END,STOP_OFFSET,COMPREHENSION) VALUES (:STARTED,:METHOD,:ARTICLE_ID,"
        ":TITLE,:BOOK,:CHARACTERS,:ACTIVE_MS,:PACE_SET,:READ_TO_END,:STOP_OFFSET,:COMPREHENSION)"));
    FDm->BindValue(QStringLiteral(":STARTED"), record.Started.toMSecsSinceEpoch());
    FDm->BindInteger(QStringLiteral(":METHOD"), record.Method);
    FDm->BindInteger(QStringLiteral(":ARTICLE_ID"), record.ArticleId);
    FDm->BindText(QStringLiteral(":TITLE"), record.Title);
    FDm->BindText(QStringLiteral(":BOOK"), record.Book);
    FDm->BindValue(QStringLiteral(":CHARACTERS"), record.Characters);
    FDm->BindValue(QStringLiteral(":ACTIVE_MS"), qRound64(record.ActiveSeconds * 1000.0));
    FDm->BindInteger(QStringLiteral(":PACE_SET"), record.PaceSet);
    FDm->BindInteger(QStringLiteral(":READ_TO_END"), record.ReadToEnd ? 1 : 0);
    FDm->BindInteger(QStringLiteral(":STOP_OFFSET"), record.StopOffset);
    FDm->BindValue(QStringLiteral(":COMPREHENSION"),
                   record.Comprehension ? QVariant(*record.Comprehension) : QVariant());
    FDm->ExecSql();
    FDm->SetSql(QStringLiteral("SELECT last_insert_rowid() AS ID"));
    FDm->OpenQuery();
    if (FDm->Next()) {
        record.Id = FDm->FieldValue(QStringLiteral("ID")).toLongLong();
    }
    FDm->CloseQuery();
}

void TBlockServiceImpl::SetComprehension(qint64 recordId, int percent) {
    TConnectionUse use(*FDm, TUse::Write);
    FDm->SetSql(QStringLiteral("UPDATE READING_RECORD SET COMPREHENSION=:PERCENT WHERE ID=:ID"));
    FDm->BindInteger(QStringLiteral(":PERCENT"), percent);
    FDm->BindValue(QStringLiteral(":ID"), recordId);
    FDm->ExecSql();
}

QList<TReadingRecord> TBlockServiceImpl::GetReadingRecords(const QDateTime &since) {
    TConnectionUse use(*FDm);
    QList<TReadingRecord> records;
    if (!HasRecordTable()) {
        return records;
    }
    FDm->SetSql(QStringLiteral("SELECT %1 FROM READING_RECORD WHERE STARTED>=:SINCE "
                               "ORDER BY STARTED DESC, ID DESC")
                    .arg(RecordColumns));
    FDm->BindValue(QStringLiteral(":SINCE"), since.isValid() ? since.toMSecsSinceEpoch()
                                                             : std::numeric_limits<qint64>::min());
    FDm->OpenQuery();
    while (FDm->Next()) {
        records.append(RecordOfRow());
    }
    FDm->CloseQuery();
    return records;
}

std::optional<TReadingRecord> TBlockServiceImpl::LastReadingOf(int articleId) {
    TConnectionUse use(*FDm);
    if (!HasRecordTable()) {
        return std::nullopt;
    }
    FDm->SetSql(QStringLiteral("SELECT %1 FROM READING_RECORD WHERE ARTICLE_ID=:ARTICLE_ID "
                               "ORDER BY STARTED DESC, ID DESC LIMIT 1")
                    .arg(RecordColumns));
    FDm->BindInteger(QStringLiteral(":ARTICLE_ID"), articleId);
    FDm->OpenQuery();
    std::optional<TReadingRecord> record;
    if (FDm->Next()) {
        record = RecordOfRow();
    }
    FDm->CloseQuery();
    return record;
}

bool TBlockServiceImpl::HasRecordTable() {
    FDm->SetSql(QStringLiteral(
        "SELECT COUNT(*) AS N FROM sqlite_master WHERE type='table' AND name='READING_RECORD'"));
    FDm->OpenQuery();
    const bool present = FDm->Next() && FDm->FieldAsInteger(QStringLiteral("N")) > 0;
    FDm->CloseQuery();
    return present;
}

TReadingRecord TBlockServiceImpl::RecordOfRow() const {
    TReadingRecord record;
    record.Id = FDm->FieldValue(QStringLiteral("ID")).toLongLong();
    record.Started =
        QDateTime::fromMSecsSinceEpoch(FDm->FieldValue(QStringLiteral("STARTED")).toLongLong());
    record.Method = FDm->FieldAsInteger(QStringLiteral("METHOD"));
    record.ArticleId = FDm->FieldAsInteger(QStringLiteral("ARTICLE_ID"));
    record.Title = FDm->FieldAsString(QStringLiteral("TITLE"));
    record.Book = FDm->FieldAsString(QStringLiteral("BOOK"));
    record.Characters = FDm->FieldValue(QStringLiteral("CHARACTERS")).toLongLong();
    record.ActiveSeconds = FDm->FieldValue(QStringLiteral("ACTIVE_MS")).toLongLong() / 1000.0;
    record.PaceSet = FDm->FieldAsInteger(QStringLiteral("PACE_SET"));
    record.ReadToEnd = FDm->FieldAsInteger(QStringLiteral("READ_TO_END")) != 0;
    record.StopOffset = FDm->FieldAsInteger(QStringLiteral("STOP_OFFSET"));
    const QVariant comprehension = FDm->FieldValue(QStringLiteral("COMPREHENSION"));
    if (!comprehension.isNull()) {
        record.Comprehension = comprehension.toInt();
    }
    return record;
}

bool TBlockServiceImpl::SearchIndexMissing() {
    TConnectionUse use(*FDm);
    return !FDm->ReadOnly() && SearchIndex::State(*FDm) != SearchIndex::TState::Current;
}

void TBlockServiceImpl::BuildSearchIndex(const std::function<void(int, int)> &progress) {
    TConnectionUse use(*FDm, TUse::Write);
    // One transaction: an interrupted build leaves the library as it was, to be built again.
    RunInTransaction(*FDm, [&] {
        if (SearchIndex::State(*FDm) != SearchIndex::TState::Current) {
            SearchIndex::Build(*FDm, progress);
        }
    });
}

int TBlockServiceImpl::IndexPendingArticles(int most) {
    // Called from a timer that a nested event loop can run while bulk work or another
    // operation holds the connection: its statement and transaction are left alone.
    if (FBulkDepth > 0 || FDm->Connected()) {
        return FPendingKnown;
    }
    if (most <= 0 || FDm->ReadOnly()) {
        TConnectionUse use(*FDm);
        FPendingKnown = SearchPending::Remaining(*FDm);
        return FPendingKnown;
    }
    TConnectionUse use(*FDm, TUse::Write);
    RunInTransaction(*FDm, [&] { FPendingKnown = SearchPending::IndexNext(*FDm, most); });
    return FPendingKnown;
}

TSearchResult TBlockServiceImpl::Search(const QString &query, TSearchScope scope, int limit) {
    TConnectionUse use(*FDm);
    // A library whose index is missing or stale is read article by article until it is built.
    const bool indexed = SearchIndex::State(*FDm) == SearchIndex::TState::Current;
    return SearchIndex::Find(*FDm, TSearchQuery(query, scope), limit, indexed, FTreeOrder);
}

void TBlockServiceImpl::Backup(const QString &target) {
    try {
        TConnectionUse use(*FDm);
        LibraryBackup::WriteCopy(FDm->NativeHandle(), FDm->DatabasePath(), target);
    } catch (const EMxError &error) {
        throw EWriteError(Const::Message(Const::BackupFailed, error.Message()));
    }
}

QString TBlockServiceImpl::Restore(const QString &source) {
    const QString path = FDm->DatabasePath();
    const auto refused = [](const QString &reason) {
        return EDatabaseError(Const::Message(Const::RestoreRefused, reason));
    };
    LibraryBackup::CheckCandidate(source, path);
    if (FBulkDepth > 0 || FDm->Connected()) {
        throw refused(QStringLiteral("文章库正在保存文章，请在保存结束后再恢复"));
    }
    if (FDm->ReadOnly()) {
        throw refused(Const::Message(Const::RestoreReadOnly,
                                     QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    }
    try {
        FDm->ReleaseFile();
    } catch (const EMxError &error) {
        throw refused(error.Message());
    }
    // The last connection to close removes the WAL; one still there belongs to a connection
    // of another program, which would go on writing into the replaced file.
    if (QFileInfo::exists(path + QStringLiteral("-wal"))) {
        throw refused(Const::Message(Const::RestoreLibraryInUse,
                                     QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString kept = LibraryBackup::PutInPlace(source, path, QDateTime::currentDateTime());
    FTreeOrder.Forget();
    // Opened once at once: a library of an earlier version gets its missing tables now.
    TConnectionUse use(*FDm, TUse::Write);
    return kept;
}

QList<TArticle *> TBlockServiceImpl::AddArticlesAfter(int lastId, TBookList &books) {
    TConnectionUse use(*FDm);
    QList<TArticle *> added;
    FDm->SetSql(QStringLiteral("SELECT ") + HeaderColumns +
                QStringLiteral(" FROM EARTICLE WHERE EDITION_NAME =") + EditionFilter +
                QStringLiteral(" AND TYPE=3 AND ID>:ID"));
    FDm->BindInteger(QStringLiteral(":ID"), lastId);
    FDm->OpenQuery();
    TBookFiler filer(books);
    while (FDm->Next()) {
        std::unique_ptr<TArticle> article = ReadArticle(*FDm);
        added.append(article.get());
        filer.File(std::move(article));
    }
    FDm->CloseQuery();
    return added;
}

QSet<int> TBlockServiceImpl::GetArticleIds() {
    TConnectionUse use(*FDm);
    QSet<int> ids;
    FDm->SetSql(QStringLiteral("SELECT ID FROM EARTICLE WHERE EDITION_NAME =") + EditionFilter +
                QStringLiteral(" AND TYPE=3"));
    FDm->OpenQuery();
    while (FDm->Next()) {
        ids.insert(FDm->FieldAsInteger(0));
    }
    FDm->CloseQuery();
    return ids;
}
