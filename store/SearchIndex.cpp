#include "store/SearchIndex.h"

#include "search/GramIndex.h"
#include "search/TextFold.h"
#include "store/BlockModal.h"
#include "store/BookName.h"
#include "store/DataModule.h"
#include "store/DatabaseSetup.h"
#include "store/SearchPending.h"

#include <QHash>

#include <algorithm>

namespace {

// Rows read at once while building, and how often the progress is told.
constexpr int BuildBatch = 500;

// The words FTS5 holds in memory before it writes them as a segment. An article brings
// about a thousand words: with the default, building the index spent most of its time
// writing small segments and merging them again and again. The build holds more, then
// leaves the default for the saves that follow (a larger setting would let an import write
// one large segment among the small ones, and a later save merge it).
constexpr int BuildMemory = 64 * 1024 * 1024;
constexpr int DefaultMemory = 1024 * 1024;

// Characters of a snippet before the match, and in all.
constexpr int SnippetLead = 12;
constexpr int SnippetLength = 48;

const QString ArticleFilter =
    QStringLiteral(" EDITION_NAME='%1' AND TYPE=3").arg(QLatin1String(LibraryEdition));

QString FoldFingerprint() {
    return QString::fromLatin1(TTextFold::Instance().Fingerprint());
}

// Any object of the schema: table or trigger.
bool TableExists(TDm &dm, const QString &name) {
    dm.SetSql(QStringLiteral("SELECT COUNT(*) AS N FROM sqlite_master WHERE name=:NAME"));
    dm.BindText(QStringLiteral(":NAME"), name);
    dm.OpenQuery();
    const bool exists = dm.Next() && dm.FieldAsInteger(QStringLiteral("N")) > 0;
    dm.CloseQuery();
    return exists;
}

struct TStoredFields {
    int Id = 0;
    QString Title;
    QString Author;
    QString Text;
};

QString Words(const TStoredFields &row) {
    const TTextFold &fold = TTextFold::Instance();
    return GramIndex::ArticleWords(fold.Fold(row.Title), fold.Fold(row.Author),
                                   fold.Fold(row.Text));
}

TStoredFields ReadFields(const TDm &dm) {
    return {dm.FieldAsInteger(QStringLiteral("ID")), dm.FieldAsString(QStringLiteral("TITLE")),
            dm.FieldAsString(QStringLiteral("AUTHOR")), dm.FieldAsString(QStringLiteral("TEXT"))};
}

void InsertWords(TDm &dm, int id, const QString &words) {
    dm.SetSql(QStringLiteral("INSERT INTO SEARCH_INDEX (rowid, GRAMS) VALUES (:ID, :GRAMS)"));
    dm.BindInteger(QStringLiteral(":ID"), id);
    dm.BindText(QStringLiteral(":GRAMS"), words);
    dm.ExecSql();
}

// A contentless index forgets a row only when told the very words it was given.
void DeleteWords(TDm &dm, int id, const QString &words) {
    dm.SetSql(QStringLiteral("INSERT INTO SEARCH_INDEX (SEARCH_INDEX, rowid, GRAMS) "
                             "VALUES ('delete', :ID, :GRAMS)"));
    dm.BindInteger(QStringLiteral(":ID"), id);
    dm.BindText(QStringLiteral(":GRAMS"), words);
    dm.ExecSql();
}

void SetMemoryForWords(TDm &dm, int bytes) {
    dm.SetSql(QStringLiteral("INSERT INTO SEARCH_INDEX (SEARCH_INDEX, rank) VALUES ('hashsize', "
                             ":BYTES)"));
    dm.BindInteger(QStringLiteral(":BYTES"), bytes);
    dm.ExecSql();
}

// The pages of segments merged after each catch-up step, and FTS5's own merge setting.
constexpr int CatchUpMergePages = 128;
constexpr int DefaultAutomerge = 4;

void SetMergeConfig(TDm &dm, const QString &name, int value) {
    dm.SetSql(QStringLiteral("INSERT INTO SEARCH_INDEX (SEARCH_INDEX, rank) VALUES ('%1', :VALUE)")
                  .arg(name));
    dm.BindInteger(QStringLiteral(":VALUE"), value);
    dm.ExecSql();
}

// Indexes the articles above afterId in the order of their ids, at most `most` of them (all
// when negative), a batch of rows read at a time (an insert must not run while the reading
// query is open). Tells each batch's count; returns the last id indexed (afterId for none).
int IndexArticlesAfter(TDm &dm, int afterId, int most, const std::function<void(int)> &batchDone) {
    int lastId = afterId;
    int left = most;
    while (left != 0) {
        const int batch = left < 0 ? BuildBatch : std::min(left, BuildBatch);
        QList<TStoredFields> rows;
        dm.SetSql(QStringLiteral("SELECT ID, TITLE, AUTHOR, TEXT FROM EARTICLE WHERE ID > :LAST "
                                 "ORDER BY ID LIMIT %1")
                      .arg(batch));
        dm.BindInteger(QStringLiteral(":LAST"), lastId);
        dm.OpenQuery();
        while (dm.Next()) {
            rows.append(ReadFields(dm));
        }
        dm.CloseQuery();
        if (rows.isEmpty()) {
            break;
        }
        for (const TStoredFields &row : rows) {
            InsertWords(dm, row.Id, Words(row));
        }
        lastId = rows.last().Id;
        if (left > 0) {
            left -= int(rows.size());
        }
        if (batchDone) {
            batchDone(int(rows.size()));
        }
    }
    return lastId;
}

int CountArticlesAfter(TDm &dm, int afterId) {
    dm.SetSql(QStringLiteral("SELECT COUNT(*) AS N FROM EARTICLE WHERE ID > :AFTER"));
    dm.BindInteger(QStringLiteral(":AFTER"), afterId);
    dm.OpenQuery();
    const int count = dm.Next() ? dm.FieldAsInteger(QStringLiteral("N")) : 0;
    dm.CloseQuery();
    return count;
}

QString Snippet(const QString &text, const TSearchQuery &query) {
    const auto [at, length] = query.FirstMatch(TTextFold::Instance().Fold(text));
    const qsizetype start = at < 0 ? 0 : std::max<qsizetype>(0, at - SnippetLead);
    QString piece = text.mid(start, SnippetLength);
    for (QChar &c : piece) {
        if (c == u'\r' || c == u'\n' || c == u'\t') {
            c = u' ';
        }
    }
    piece = piece.simplified();
    if (start > 0) {
        piece.prepend(QChar(0x2026));
    }
    if (start + SnippetLength < text.size()) {
        piece.append(QChar(0x2026));
    }
    return piece;
}

int DataVersion(TDm &dm) {
    dm.SetSql(QStringLiteral("PRAGMA data_version"));
    dm.OpenQuery();
    const int version = dm.Next() ? dm.FieldAsInteger(QStringLiteral("data_version")) : -1;
    dm.CloseQuery();
    return version;
}

// Adds the (tree position, id) of the articles of the open query that match; with check,
// the row's fields are read and the query tested on them.
void CollectMatches(TDm &dm, const TSearchQuery &query, bool check,
                    const SearchIndex::TTreeOrder &order, std::vector<std::pair<int, int>> &found) {
    dm.OpenQuery();
    const TTextFold &fold = TTextFold::Instance();
    while (dm.Next()) {
        const int id = dm.FieldAsInteger(QStringLiteral("ID"));
        const int position = order.Position(id);
        if (position < 0) {
            continue; // a row of another edition or type: never in the tree
        }
        if (check && !query.Matches(fold.Fold(dm.FieldAsString(QStringLiteral("TITLE"))),
                                    fold.Fold(dm.FieldAsString(QStringLiteral("AUTHOR"))),
                                    fold.Fold(dm.FieldAsString(QStringLiteral("TEXT"))))) {
            continue;
        }
        found.emplace_back(position, id);
    }
    dm.CloseQuery();
}

// The matching articles as (tree position, id). With useIndex the index gives the candidates
// of the articles it holds (those at or below pendingAfter when that is not -1), and the
// articles above pendingAfter are read and tested one by one; without it every article is.
std::vector<std::pair<int, int>> Matches(TDm &dm, const TSearchQuery &query, bool useIndex,
                                         int pendingAfter, const SearchIndex::TTreeOrder &order) {
    std::vector<std::pair<int, int>> found;
    if (!useIndex) {
        dm.SetSql(QStringLiteral("SELECT ID, TITLE, AUTHOR, TEXT FROM EARTICLE WHERE") +
                  ArticleFilter);
        CollectMatches(dm, query, true, order, found);
        return found;
    }
    const bool check = !GramIndex::CandidatesAreExact(query);
    if (check) {
        dm.SetSql(QStringLiteral("SELECT ID, TITLE, AUTHOR, TEXT FROM EARTICLE WHERE ID IN "
                                 "(SELECT rowid FROM SEARCH_INDEX WHERE SEARCH_INDEX MATCH "
                                 ":MATCH)"));
    } else {
        dm.SetSql(QStringLiteral("SELECT rowid AS ID FROM SEARCH_INDEX WHERE SEARCH_INDEX MATCH "
                                 ":MATCH"));
    }
    dm.BindText(QStringLiteral(":MATCH"), GramIndex::CandidateExpression(query));
    CollectMatches(dm, query, check, order, found);
    if (pendingAfter >= 0) {
        dm.SetSql(QStringLiteral("SELECT ID, TITLE, AUTHOR, TEXT FROM EARTICLE WHERE ID > :AFTER "
                                 "AND") +
                  ArticleFilter);
        dm.BindInteger(QStringLiteral(":AFTER"), pendingAfter);
        CollectMatches(dm, query, true, order, found);
    }
    return found;
}

} // namespace

namespace SearchIndex {

void BeginWriting(TDm &dm) {
    if (TableExists(dm, QStringLiteral("SEARCH_META"))) {
        dm.SetSql(QStringLiteral("INSERT OR REPLACE INTO SEARCH_META (NAME, VALUE) "
                                 "VALUES ('writer', 'store')"));
        dm.ExecSql();
    }
}

void EndWriting(TDm &dm) {
    if (TableExists(dm, QStringLiteral("SEARCH_META"))) {
        dm.SetSql(QStringLiteral("DELETE FROM SEARCH_META WHERE NAME='writer'"));
        dm.ExecSql();
    }
}

TState State(TDm &dm) {
    if (!TableExists(dm, QStringLiteral("SEARCH_META")) ||
        !TableExists(dm, QStringLiteral("SEARCH_INDEX"))) {
        return TState::Absent;
    }
    dm.SetSql(QStringLiteral("SELECT VALUE FROM SEARCH_META WHERE NAME='fold'"));
    dm.OpenQuery();
    const QString built = dm.Next() ? dm.FieldAsString(QStringLiteral("VALUE")) : QString();
    dm.CloseQuery();
    return built == FoldFingerprint() ? TState::Current : TState::Stale;
}

void Build(TDm &dm, const TProgress &progress) {
    // Whatever part of the index's tables a library holds is made whole and emptied.
    const std::pair<const char *, const char *> objects[] = {{"TABLE", "SEARCH_INDEX"},
                                                             {"TABLE", "SEARCH_META"},
                                                             {"TRIGGER", "SEARCH_STALE_INSERT"},
                                                             {"TRIGGER", "SEARCH_STALE_DELETE"},
                                                             {"TRIGGER", "SEARCH_STALE_UPDATE"}};
    for (const auto &[kind, name] : objects) {
        if (TableExists(dm, QLatin1String(name))) {
            dm.SetSql(QStringLiteral("DROP %1 %2").arg(QLatin1String(kind), QLatin1String(name)));
            dm.ExecSql();
        }
    }
    for (const QString &statement : SearchIndexStatements()) {
        dm.SetSql(statement);
        dm.ExecSql();
    }
    dm.SetSql(QStringLiteral("SELECT COUNT(*) AS N FROM EARTICLE"));
    dm.OpenQuery();
    const int total = dm.Next() ? dm.FieldAsInteger(QStringLiteral("N")) : 0;
    dm.CloseQuery();

    int done = 0;
    if (progress) {
        progress(0, total);
    }
    SetMemoryForWords(dm, BuildMemory);
    IndexArticlesAfter(dm, -1, -1, [&](int rows) {
        done += rows;
        if (progress) {
            progress(std::min(done, total), total);
        }
    });
    // One segment on the top level: the small segments of later saves are merged among
    // themselves, never with the whole index.
    dm.SetSql(QStringLiteral("INSERT INTO SEARCH_INDEX (SEARCH_INDEX) VALUES ('optimize')"));
    dm.ExecSql();
    SetMemoryForWords(dm, DefaultMemory);
    dm.SetSql(QStringLiteral("INSERT OR REPLACE INTO SEARCH_META (NAME, VALUE) "
                             "VALUES ('fold', :VALUE)"));
    dm.BindText(QStringLiteral(":VALUE"), FoldFingerprint());
    dm.ExecSql();
}

void AddArticle(TDm &dm, int id) {
    // Asked first: during an import it settles each article with one query.
    const int pendingAfter = SearchPending::After(dm);
    if (pendingAfter >= 0 && id > pendingAfter) {
        return; // indexed when the catch-up reaches it
    }
    if (State(dm) != TState::Current) {
        return; // built whole before the next search
    }
    dm.SetSql(QStringLiteral("SELECT ID, TITLE, AUTHOR, TEXT FROM EARTICLE WHERE ID=:ID"));
    dm.BindInteger(QStringLiteral(":ID"), id);
    dm.OpenQuery();
    const bool stored = dm.Next();
    const TStoredFields row = stored ? ReadFields(dm) : TStoredFields();
    dm.CloseQuery();
    if (stored) {
        InsertWords(dm, id, Words(row));
    }
}

void RemoveArticles(TDm &dm, const QList<int> &allIds) {
    if (allIds.isEmpty() || State(dm) != TState::Current) {
        return;
    }
    // Articles of a running bulk work have no words in the index yet.
    const int pendingAfter = SearchPending::After(dm);
    QList<int> ids;
    for (const int id : allIds) {
        if (pendingAfter < 0 || id <= pendingAfter) {
            ids.append(id);
        }
    }
    for (qsizetype from = 0; from < ids.size(); from += BuildBatch) {
        QStringList idList;
        for (qsizetype i = from; i < std::min(ids.size(), from + BuildBatch); ++i) {
            idList.append(QString::number(ids[i]));
        }
        QList<TStoredFields> rows;
        dm.SetSql(QStringLiteral("SELECT ID, TITLE, AUTHOR, TEXT FROM EARTICLE WHERE ID IN (") +
                  idList.join(QLatin1Char(',')) + QLatin1Char(')'));
        dm.OpenQuery();
        while (dm.Next()) {
            rows.append(ReadFields(dm));
        }
        dm.CloseQuery();
        for (const TStoredFields &row : rows) {
            DeleteWords(dm, row.Id, Words(row));
        }
    }
}

void TTreeOrder::Refresh(TDm &dm) {
    const int version = DataVersion(dm);
    if (FValid && version == FDataVersion) {
        return;
    }
    FPositions.clear();
    FBookOf.clear();
    FBookNames.clear();
    // The tree's own listing: books in the order of their first article.
    QHash<QString, int> bookIndex;
    QList<QList<int>> books;
    dm.SetSql(QStringLiteral("SELECT ID, DIR FROM EARTICLE WHERE") + ArticleFilter);
    dm.OpenQuery();
    while (dm.Next()) {
        const QString dir = dm.FieldAsString(QStringLiteral("DIR"));
        const QString key = FoldBookName(dir);
        auto found = bookIndex.constFind(key);
        if (found == bookIndex.constEnd()) {
            found = bookIndex.insert(key, int(books.size()));
            books.append(QList<int>());
            FBookNames.append(dir);
        }
        books[*found].append(dm.FieldAsInteger(QStringLiteral("ID")));
    }
    dm.CloseQuery();
    int position = 0;
    for (qsizetype book = 0; book < books.size(); ++book) {
        for (const int id : books[book]) {
            FPositions.insert(id, position++);
            FBookOf.push_back(int(book));
        }
    }
    FDataVersion = version;
    FValid = true;
}

TSearchResult Find(TDm &dm, const TSearchQuery &query, int limit, bool useIndex,
                   TTreeOrder &order) {
    TSearchResult result;
    if (query.IsEmpty()) {
        return result;
    }
    order.Refresh(dm);
    const int pendingAfter = useIndex ? SearchPending::After(dm) : -1;
    std::vector<std::pair<int, int>> found = Matches(dm, query, useIndex, pendingAfter, order);
    result.Total = int(found.size());
    const size_t shown = limit < 0 ? found.size() : std::min(size_t(limit), found.size());
    std::sort(found.begin(), found.end());
    result.Ids.reserve(qsizetype(found.size()));
    for (const auto &[position, id] : found) {
        result.Ids.append(id);
    }
    for (size_t i = 0; i < shown; ++i) {
        const auto [position, id] = found[i];
        dm.SetSql(QStringLiteral("SELECT TITLE, TEXT FROM EARTICLE WHERE ID=:ID"));
        dm.BindInteger(QStringLiteral(":ID"), id);
        dm.OpenQuery();
        const bool stored = dm.Next();
        const QString title = stored ? dm.FieldAsString(QStringLiteral("TITLE")) : QString();
        const QString text = stored ? dm.FieldAsString(QStringLiteral("TEXT")) : QString();
        dm.CloseQuery();
        result.Hits.append({id, order.BookAt(position), title, Snippet(text, query)});
    }
    return result;
}

} // namespace SearchIndex

namespace SearchPending {

void Begin(TDm &dm) {
    if (SearchIndex::State(dm) != SearchIndex::TState::Current || After(dm) >= 0) {
        return;
    }
    dm.SetSql(QStringLiteral("INSERT INTO SEARCH_META (NAME, VALUE) SELECT 'pending-after', "
                             "IFNULL(MAX(ID), 0) FROM EARTICLE"));
    dm.ExecSql();
}

int After(TDm &dm) {
    if (!TableExists(dm, QStringLiteral("SEARCH_META"))) {
        return -1;
    }
    dm.SetSql(QStringLiteral("SELECT VALUE FROM SEARCH_META WHERE NAME='pending-after'"));
    dm.OpenQuery();
    const int after = dm.Next() ? dm.FieldAsInteger(QStringLiteral("VALUE")) : -1;
    dm.CloseQuery();
    return after;
}

int Remaining(TDm &dm) {
    const int after = After(dm);
    // A stale index is built again whole, which drops the note: nothing to catch up.
    return after < 0 || SearchIndex::State(dm) != SearchIndex::TState::Current
               ? 0
               : CountArticlesAfter(dm, after);
}

int IndexNext(TDm &dm, int most) {
    const int after = After(dm);
    if (after < 0 || most <= 0 || SearchIndex::State(dm) != SearchIndex::TState::Current) {
        return Remaining(dm);
    }
    // FTS5 merges its segments when a level fills, all at once: a step that filled one spent
    // a quarter of a second. The step merges instead a bounded part of the pending work.
    SetMergeConfig(dm, QStringLiteral("automerge"), 0);
    SetMemoryForWords(dm, BuildMemory);
    const int last = IndexArticlesAfter(dm, after, most, {});
    SetMemoryForWords(dm, DefaultMemory);
    SetMergeConfig(dm, QStringLiteral("merge"), CatchUpMergePages);
    SetMergeConfig(dm, QStringLiteral("automerge"), DefaultAutomerge);
    const int remaining = CountArticlesAfter(dm, last);
    if (remaining == 0) {
        dm.SetSql(QStringLiteral("DELETE FROM SEARCH_META WHERE NAME='pending-after'"));
    } else {
        dm.SetSql(QStringLiteral("UPDATE SEARCH_META SET VALUE=:LAST WHERE NAME='pending-after'"));
        dm.BindInteger(QStringLiteral(":LAST"), last);
    }
    dm.ExecSql();
    return remaining;
}

} // namespace SearchPending
