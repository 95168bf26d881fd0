// Finding articles in a library: the table of queries, the index against a plain reading of
// every article, the index through every change of an article, older and read-only
// libraries, and mxtool search.
#include "PackageFixtures.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "search/SearchQuery.h"
#include "search/TextFold.h"
#include "store/DataModule.h"
#include "store/SearchIndex.h"
#include "store/SearchPending.h"
#include "support/ReadOnlyPlace.h"
#include "support/StoreFixture.h"
#include "util/Errors.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

// Registering the scope with Qt's meta-type system lets finds_data declare it as a column and
// finds read it back with QFETCH.
Q_DECLARE_METATYPE(TSearchScope)

namespace {

// grep's zh_TW and zh_CN "General help using GNU software".
const QString HelpTw = QStringLiteral("GNU 軟體用法的一般說明：<%s>");
// HelpTw and HelpCn share "GNU" and "一般", but only HelpTw holds 說明. So "一般說明" finds only articles
// carrying HelpTw, while "一般" finds either.
const QString HelpCn = QStringLiteral("GNU 软件一般性帮助：<%s>");

// Messages of grep's and coreutils' catalogues (msgunfmt of /usr/share/locale/zh_CN and
// zh_TW): the same messages in simplified and in traditional characters.
struct TFixtureArticle {
    // The book an article is filed under, given to NewLibraryArticle. Grep's and coreutils'
    // articles fall into two books of two articles each.
    const char16_t *Book;
    // Each title differs from the others, so Stored can find an article by its title alone.
    const char16_t *Title;
    const char16_t *Author;
    // Each entry becomes a line of its own. A term that would run from the end of one line into
    // the next matches nothing: "耗尽未知" spans "内存耗尽" and "未知的系统错误".
    QStringList Lines;
};

// Built once on the first call and shared by Fill and every test after it. The order here is the
// order articles are saved: simplified grep, simplified coreutils, traditional grep, traditional
// coreutils.
const QList<TFixtureArticle> &FixtureArticles() {
    static const QList<TFixtureArticle> articles{
        {u"grep",
         u"正则表达式过长",
         u"GNU grep",
         {QStringLiteral("在每个 <文件> 中查找指定的 <模式>。"), QStringLiteral("无效的后向引用"),
          QStringLiteral("内存耗尽"), QStringLiteral("未知的系统错误"),
          QStringLiteral("当前使用了 --disable-perl-regexp 的构建无法支持 Perl 匹配模式")}},
        {u"coreutils",
         u"用法：%s [选项]... [文件]...",
         u"GNU coreutils",
         {QStringLiteral("无法删除 %s"), QStringLiteral("无效的参数 %s"),
          QStringLiteral("内存耗尽"), QStringLiteral("缺少操作对象"), QStringLiteral("写入错误")}},
        {u"grep",
         u"正規表示式過長",
         u"GNU grep 繁體",
         {QStringLiteral("在每個檔案中尋找 PATTERNS。"), QStringLiteral("無效的向後引用"),
          QStringLiteral("記憶體用盡"), QStringLiteral("未知的系統錯誤"),
          QStringLiteral("--disable-perl-regexp 組建不支援 Perl 比對"),
          QStringLiteral("請使用 \"%s --help\" 以閱讀更多的資訊。")}},
        {u"coreutils",
         u"用法：%s [選項]... [檔案]...",
         u"GNU coreutils 繁體",
         {QStringLiteral("無法刪除 %s"), QStringLiteral("無效的引數 %s"),
          QStringLiteral("記憶體用盡"), QStringLiteral("缺少運算元"),
          QStringLiteral("寫入時發生錯誤")}},
    };
    // A reference to the function-local static, so callers never copy the list.
    return articles;
}

// Titles for short: the four articles in the tree's order (grep's book first).
const QString CnGrep = QStringLiteral("正则表达式过长");
// These four must match the fixture titles character for character, because Stored and the
// expected hit lists compare titles exactly.
const QString TwGrep = QStringLiteral("正規表示式過長");
const QString CnCore = QStringLiteral("用法：%s [选项]... [文件]...");
const QString TwCore = QStringLiteral("用法：%s [選項]... [檔案]...");

// Saves the four fixtures one by one in list order through the service given, so the index takes
// them in as they are saved.
void Fill(IBlockService &service) {
    for (const TFixtureArticle &fixture : FixtureArticles()) {
        TArticle article =
            NewLibraryArticle(QString::fromUtf16(fixture.Book), QString::fromUtf16(fixture.Title),
                              QString::fromUtf16(fixture.Author));
        // Each fixture's lines become the article's text. The title and author are set on the
        // article itself.
        service.SaveNewArticle(article, TLineList::FromLines(fixture.Lines));
    }
}

// Only the titles are kept, in hit order. Comparing these lists checks both which articles were
// found and the order they came in.
QStringList Titles(const TSearchResult &result) {
    QStringList titles;
    for (const TSearchHit &hit : result.Hits) {
        titles.append(hit.Title);
    }
    return titles;
}

// The answer of a plain reading of every article, folded, on a connection of its own.
TSearchResult Scan(const QString &databasePath, const QString &query, TSearchScope scope) {
    // A connection of its own, opened and closed here, so the reading never shares state with the
    // service under test.
    TDm dm(databasePath);
    dm.Open();
    SearchIndex::TTreeOrder order;
    // A limit of -1 asks for every hit, as the tests' Search calls do. The tree order is made
    // fresh for each call.
    TSearchResult result = SearchIndex::Find(dm, TSearchQuery(query, scope), -1, false, order);
    dm.Close();
    return result;
}

// Reads the index state on a fresh connection. Only TState::Current counts as current.
bool IndexCurrent(const QString &databasePath) {
    TDm dm(databasePath);
    dm.Open();
    const bool current = SearchIndex::State(dm) == SearchIndex::TState::Current;
    dm.Close();
    return current;
}

// What makes a library as it was before the index.
const QStringList WithoutIndex{QStringLiteral("DROP TRIGGER SEARCH_STALE_INSERT"),
                               QStringLiteral("DROP TRIGGER SEARCH_STALE_DELETE"),
                               QStringLiteral("DROP TRIGGER SEARCH_STALE_UPDATE"),
                               QStringLiteral("DROP TABLE SEARCH_INDEX"),
                               QStringLiteral("DROP TABLE SEARCH_META")};

// Queries whose answers change with the edits of the change tests.
const QStringList ProbeQueries{
    QStringLiteral("内存"),     QStringLiteral("錯誤"), QStringLiteral("perl"),
    QStringLiteral("耗"),       QStringLiteral("正則"), QStringLiteral("说明"),
    QStringLiteral("一般說明"), QStringLiteral("过长"), QStringLiteral("GNU 用法")};

// The index answers every probe as the plain reading does, in every scope, hit for hit.
void VerifyIndexAgreesWithScan(IBlockService &service, const QString &databasePath) {
    // Checked first, so the comparisons below test a current index and not a library still waiting
    // for its index.
    QVERIFY(IndexCurrent(databasePath));
    for (const QString &query : ProbeQueries) {
        // Nine probes in each of four scopes make 36 comparisons per call.
        for (const TSearchScope scope :
             {TSearchScope::All, TSearchScope::Title, TSearchScope::Author, TSearchScope::Text}) {
            const TSearchResult indexed = service.Search(query, scope, -1);
            const TSearchResult scanned = Scan(databasePath, query, scope);
            // Titles are compared in order and totals separately, so an extra hit beyond those
            // returned would also fail.
            QCOMPARE(Titles(indexed), Titles(scanned));
            QCOMPARE(indexed.Total, scanned.Total);
        }
    }
}

// Finds an article by title across every book and returns a copy. Changes to the copy, such as a
// new title, reach the library only through UpdateArticle. With no match it returns a default
// TArticle.
TArticle Stored(IBlockService &service, const QString &title) {
    // The list is owned here, and the pointers from AllArticles point into it. That is why the
    // match is copied out before the list is destroyed on return.
    const std::unique_ptr<TBookList> books = service.GetArticles();
    for (TArticle *article : PackageFixtures::AllArticles(*books)) {
        if (article->Title == title) {
            return *article;
        }
    }
    return TArticle();
}

} // namespace

// Each test builds its own TStoreFixture, so no test sees another's library.
class TestLibrarySearch : public QObject {
    Q_OBJECT

private slots:
    // The expected titles are listed in the tree's order: grep's book first, simplified before
    // traditional within each book.
    void finds_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<TSearchScope>("scope");
        QTest::addColumn<QStringList>("titles");
        const auto all = TSearchScope::All;
        // "耗" occurs only in "内存耗尽". The traditional articles read "記憶體用盡" there, so only the two
        // simplified articles match.
        QTest::newRow("one character")
            << QStringLiteral("耗") << all << QStringList{CnGrep, CnCore};
        // "盡" and "尽" fold to the same word, so all four articles match through "耗尽" and "用盡".
        QTest::newRow("one traditional character finds both scripts")
            << QStringLiteral("盡") << all << QStringList{CnGrep, TwGrep, CnCore, TwCore};
        QTest::newRow("two characters") << QStringLiteral("对象") << all << QStringList{CnCore};
        QTest::newRow("two simplified find traditional")
            << QStringLiteral("删除") << all << QStringList{CnCore, TwCore};
        QTest::newRow("two traditional find simplified")
            << QStringLiteral("錯誤") << all << QStringList{CnGrep, TwGrep, CnCore, TwCore};
        QTest::newRow("many characters")
            << QStringLiteral("未知的系统错误") << all << QStringList{CnGrep, TwGrep};
        // One term matches only a contiguous run. TwCore has "寫入時發生錯誤", where 寫入 and 錯誤 are apart,
        // so only CnCore's "写入错误" matches.
        QTest::newRow("many characters, not in a row")
            << QStringLiteral("写入错误") << all << QStringList{CnCore};
        QTest::newRow("latin in another case")
            << QStringLiteral("PATTERNS") << all << QStringList{TwGrep};
        QTest::newRow("latin lower case")
            << QStringLiteral("perl") << all << QStringList{CnGrep, TwGrep};
        QTest::newRow("full-width latin")
            << QStringLiteral("ＰＥＲＬ") << all << QStringList{CnGrep, TwGrep};
        QTest::newRow("half-width colon finds the full-width one")
            << QStringLiteral("用法:%s") << all << QStringList{CnCore, TwCore};
        QTest::newRow("marks and letters")
            << QStringLiteral("--disable-perl") << all << QStringList{CnGrep, TwGrep};
        QTest::newRow("two terms") << QStringLiteral("perl 匹配") << all << QStringList{CnGrep};
        QTest::newRow("two terms, traditional")
            << QStringLiteral("Perl 比對") << all << QStringList{TwGrep};
        // Terms must all occur in one article. "内存" is only in simplified texts and "PATTERNS"
        // only in TwGrep, so nothing matches.
        QTest::newRow("two terms, never in one article")
            << QStringLiteral("内存 PATTERNS") << all << QStringList{};
        // Terms may be met in different fields. "过长" matches TwGrep's title "過長", and "记忆体"
        // matches its text "記憶體".
        QTest::newRow("terms in title and text")
            << QStringLiteral("过长 记忆体") << all << QStringList{TwGrep};
        QTest::newRow("title scope")
            << QStringLiteral("过长") << TSearchScope::Title << QStringList{CnGrep, TwGrep};
        QTest::newRow("text scope misses titles")
            << QStringLiteral("过长") << TSearchScope::Text << QStringList{};
        QTest::newRow("author scope")
            << QStringLiteral("繁体") << TSearchScope::Author << QStringList{TwGrep, TwCore};
        // Author scope with a single letter: "GNU grep" and "GNU grep 繁體" hold a "p" in another
        // case, while the coreutils authors have none.
        QTest::newRow("author scope, one character")
            << QStringLiteral("P") << TSearchScope::Author << QStringList{CnGrep, TwGrep};
        QTest::newRow("text scope, two terms")
            << QStringLiteral("無效 引數") << TSearchScope::Text << QStringList{TwCore};
        QTest::newRow("no match") << QStringLiteral("阅读器") << all << QStringList{};
        QTest::newRow("a term across two lines matches nothing")
            << QStringLiteral("耗尽未知") << all << QStringList{};
        // An ideographic space and a plain space hold no term, so the query finds nothing.
        QTest::newRow("empty query") << QStringLiteral("　 ") << all << QStringList{};
    }
    // Total must equal the expected count, so the limit of -1 hides no hit. The plain reading must
    // give the same titles too.
    void finds() {
        QFETCH(QString, query);
        QFETCH(TSearchScope, scope);
        QFETCH(QStringList, titles);
        TStoreFixture store;
        Fill(*store.Service());
        const TSearchResult indexed = store.Service()->Search(query, scope, -1);
        QCOMPARE(Titles(indexed), titles);
        QCOMPARE(indexed.Total, titles.size());
        // The index answers exactly as reading every article does.
        const TSearchResult scanned = Scan(store.DatabasePath(), query, scope);
        QCOMPARE(Titles(scanned), titles);
    }

    // Every hit names its book and shows the text around its first match, as it is written.
    void hitsShowBookAndSnippet() {
        // Ids come back in full even when a limit cuts the hits. Here a limit of 1 gives one hit,
        // a Total of 2, and both grep ids.
        TStoreFixture store;
        Fill(*store.Service());
        const TSearchResult result =
            store.Service()->Search(QStringLiteral("系统错误"), TSearchScope::All, 1);
        QCOMPARE(result.Total, 2);
        QCOMPARE(result.Hits.size(), 1);
        QCOMPARE(result.Hits[0].Book, QStringLiteral("grep"));
        QCOMPARE(result.Hits[0].Title, CnGrep);
        // All matching ids come in the same order, beyond the limit too.
        QCOMPARE(result.Ids, (QList<int>{Stored(*store.Service(), CnGrep).Id,
                                         Stored(*store.Service(), TwGrep).Id}));
        // The snippet shows the line before the match joined by a space, as the text was written,
        // not folded.
        QVERIFY2(result.Hits[0].Snippet.contains(QStringLiteral("内存耗尽 未知的系统错误")),
                 qPrintable(result.Hits[0].Snippet));

        const TSearchResult traditional =
            store.Service()->Search(QStringLiteral("系统错误"), TSearchScope::Text, -1);
        // Hits[1] is TwGrep. Its snippet keeps the traditional characters although the query was
        // simplified.
        QVERIFY(traditional.Hits[1].Snippet.contains(QStringLiteral("未知的系統錯誤")));
    }

    // Substrings drawn from the texts, in both scripts, and pairs of them: the index gives
    // exactly the articles a plain reading gives.
    void indexEqualsScanOnDrawnQueries() {
        TStoreFixture store;
        Fill(*store.Service());
        // A fixed seed makes the 300 queries the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator random(20);
        QStringList texts;
        for (const TFixtureArticle &article : FixtureArticles()) {
            texts += article.Lines;
            texts += QString::fromUtf16(article.Title);
        }
        for (int i = 0; i < 300; ++i) {
            QString query;
            // One or two terms per query, each from a randomly drawn line or title. The trailing
            // space separates the terms.
            for (int term = 0; term < 1 + int(random.bounded(2)); ++term) {
                const QString &text = texts[random.bounded(int(texts.size()))];
                const int length = 1 + int(random.bounded(4));
                // Start and length keep the piece inside its text. For "内存耗尽" (4 units) and length
                // 4, bounded(1) gives start 0. qMax keeps the bound at least 1 when a text is
                // shorter than the length asked for, and mid then returns what is left.
                const int start = int(random.bounded(qMax(1, int(text.size()) - length + 1)));
                query += text.mid(start, length) + QLatin1Char(' ');
            }
            // A random number below 4 is turned into a scope, as the four scopes listed in
            // VerifyIndexAgreesWithScan.
            const auto scope = TSearchScope(random.bounded(4));
            QCOMPARE(Titles(store.Service()->Search(query, scope, -1)),
                     Titles(Scan(store.DatabasePath(), query, scope)));
        }
    }

    // Each kind of change keeps the index in step with the rows, also seen from a new
    // service on the file (as after a restart).
    void indexFollowsChanges_data() {
        // The change column picks a branch in indexFollowsChanges. The query and titles give the
        // answer expected once the change is made.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        // "save" adds 一般性帮助 with HelpTw and rewrites both grep articles to hold HelpTw, so three
        // articles answer "一般說明".
        QTest::newRow("save") << QStringLiteral("save") << QStringLiteral("一般說明")
                              << QStringList{CnGrep, TwGrep, QStringLiteral("一般性帮助")};
        // Saving CnGrep's title again replaces that article with HelpCn alone, so "内存" no longer
        // finds it.
        QTest::newRow("save replacing the same title")
            << QStringLiteral("replace") << QStringLiteral("内存") << QStringList{CnCore};
        QTest::newRow("update") << QStringLiteral("update") << QStringLiteral("耗尽")
                                << QStringList{CnGrep, TwGrep, CnCore, TwCore};
        QTest::newRow("update of the title")
            << QStringLiteral("retitle") << QStringLiteral("过长") << QStringList{CnGrep};
        // Deleting both traditional articles leaves 错误 only in the simplified ones.
        QTest::newRow("delete") << QStringLiteral("delete") << QStringLiteral("错误")
                                << QStringList{CnGrep, CnCore};
        QTest::newRow("rename of a book")
            << QStringLiteral("rename") << QStringLiteral("删除") << QStringList{CnCore, TwCore};
        // The article is saved in two parts, so both part titles answer "一般".
        QTest::newRow("long article stored in parts, in bulk")
            << QStringLiteral("parts") << QStringLiteral("一般")
            << QStringList{QStringLiteral("长文_1"), QStringLiteral("长文_2")};
        // The article saved in bulk work that never ended is still found, although it sits above
        // the note.
        QTest::newRow("bulk work cut off before its end")
            << QStringLiteral("cut bulk") << QStringLiteral("一般說明")
            << QStringList{QStringLiteral("一般性帮助")};
        QTest::newRow("package import")
            << QStringLiteral("package") << QStringLiteral("一般說明")
            << QStringList{QStringLiteral("包一"), QStringLiteral("包二")};
        // A refused update must leave the index as it was, so TwGrep still answers "过长".
        QTest::newRow("failed update rolls the index back")
            << QStringLiteral("failed update") << QStringLiteral("过长")
            << QStringList{CnGrep, TwGrep};
        QTest::newRow("failed package import keeps what was stored")
            << QStringLiteral("failed package") << QStringLiteral("一般說明")
            << QStringList{QStringLiteral("包一")};
    }
    void indexFollowsChanges() {
        QFETCH(QString, change);
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        TStoreFixture store;
        IBlockService &service = *store.Service();
        Fill(service);

        // The branches below make the change the row names. The checks after them are shared by
        // every row.
        if (change == u"save") {
            TArticle article =
                NewLibraryArticle(QStringLiteral("grep"), QStringLiteral("一般性帮助"), QString());
            service.SaveNewArticle(article, TLineList::FromLines({HelpTw}));
            for (const QString &title : {CnGrep, TwGrep}) {
                TArticle old = Stored(service, title);
                service.UpdateArticle(old, TLineList::FromLines({HelpTw, HelpCn}));
            }
        } else if (change == u"cut bulk") {
            // As after a kill -9 during an import: the bulk work never ended.
            service.BeginBulk();
            TArticle article =
                NewLibraryArticle(QStringLiteral("grep"), QStringLiteral("一般性帮助"), QString());
            service.SaveNewArticle(article, TLineList::FromLines({HelpTw}));
            // A second service opened on the file while the bulk work is open sees the file as a
            // restarted program would.
            TBlockServiceImpl afterCrash(store.DatabasePath(), store.Settings());
            // The index is whole for the articles below the note; the one above it waits.
            QVERIFY(!afterCrash.SearchIndexMissing());
            // A step of 0 indexes nothing and only counts the articles still waiting: here the one
            // saved after BeginBulk.
            QCOMPARE(afterCrash.IndexPendingArticles(0), 1);
            QCOMPARE(Titles(afterCrash.Search(query, TSearchScope::All, -1)), titles);
            // Ends the bulk work begun above, so the shared checks run with the fixture's service
            // out of bulk mode.
            service.EndBulk();
        } else if (change == u"replace") {
            TArticle article = NewLibraryArticle(QStringLiteral("grep"), CnGrep, QString());
            service.SaveNewArticle(article, TLineList::FromLines({HelpCn}));
        } else if (change == u"update") {
            TArticle article = Stored(service, TwGrep);
            service.UpdateArticle(article, TLineList::FromLines({QStringLiteral("内存耗尽")}));
            // Stored is called again after the first update, so the second update works on a
            // current copy of TwCore.
            article = Stored(service, TwCore);
            service.UpdateArticle(article, TLineList::FromLines({QStringLiteral("記憶體耗盡")}));
        } else if (change == u"retitle") {
            TArticle article = Stored(service, TwGrep);
            article.Title = QStringLiteral("無效的對照字元");
            // Only the title changes. The text is read back and passed on unchanged, so 过长 leaves
            // TwGrep's title alone.
            service.UpdateArticle(article, service.GetArticleText(article.Id));
        } else if (change == u"delete") {
            TArticle tw = Stored(service, TwGrep);
            TArticle twCore = Stored(service, TwCore);
            const QList<TArticle *> doomed{&tw, &twCore};
            // Both articles go in one call, through a list of pointers to the local copies.
            service.DeleteArticles(&doomed);
        } else if (change == u"rename") {
            service.RenameDir(QStringLiteral("coreutils"), QStringLiteral("GNU 核心工具"));
            const TSearchResult result = service.Search(query, TSearchScope::All, -1);
            QCOMPARE(result.Hits.size(), 2);
            // Hits name the book as it is now called, not as it was when indexed.
            QCOMPARE(result.Hits[0].Book, QStringLiteral("GNU 核心工具"));
        } else if (change == u"parts") {
            // A limit of 12 against an article of 20 makes SaveLongArticle store it in parts,
            // named 长文_1 and 长文_2 by the expected answer.
            store.Settings().ContentMaxWordCount = 12;
            TBulkWork bulk(service);
            TArticle article =
                NewLibraryArticle(QStringLiteral("长文"), QStringLiteral("长文"), QString());
            article.WordCount = 20;
            service.SaveLongArticle(article, TLineList::FromLines({HelpCn + HelpTw}));
            // Finish ends the bulk work and its note before the shared checks.
            bulk.Finish();
        } else if (change == u"package" || change == u"failed package") {
            QByteArray records;
            PackageFixtures::TRecord one;
            one.Title = QStringLiteral("包一");
            one.Text = HelpTw;
            records += PackageFixtures::RecordXml(one);
            PackageFixtures::TRecord two = one;
            two.Title = QStringLiteral("包二");
            records += PackageFixtures::RecordXml(two);
            const QString path = store.AppDir() + QStringLiteral("/test.eap");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Both records carry HelpTw, so each one answers "一般說明".
            file.write(PackageFixtures::Zlib(PackageFixtures::Document(records)));
            file.close();
            if (change == u"failed package") {
                // The trigger refuses only the insert of 包二. The import fails after 包一 has gone
                // in, and 包一 is expected to stay.
                store.Exec(QStringLiteral("CREATE TRIGGER REFUSE BEFORE INSERT ON EARTICLE "
                                          "WHEN NEW.TITLE='包二' BEGIN SELECT RAISE(ABORT, "
                                          "'refused'); END"));
            }
            PackageJobs::TPackageImport import(service, path);
            TSilentProgress progress;
            try {
                // The bulk work is scoped to the try block. On a throw, Finish is skipped and the
                // object is destroyed with what was stored so far.
                TBulkWork bulk(service);
                import.Run(progress);
                bulk.Finish();
                // Each path asserts it belongs to its row, so a successful failed package or a
                // throwing package fails the test.
                QVERIFY(change == u"package");
            } catch (const EMxError &) {
                QVERIFY(change == u"failed package");
            }
        } else if (change == u"failed update") {
            // Every update of EARTICLE is refused, so UpdateArticle throws after the index may
            // have been touched.
            store.Exec(QStringLiteral("CREATE TRIGGER REFUSE BEFORE UPDATE ON EARTICLE "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            TArticle article = Stored(service, TwGrep);
            QVERIFY_THROWS_EXCEPTION(
                EMxError,
                service.UpdateArticle(article, TLineList::FromLines({QStringLiteral("无")})));
            // Dropped before the shared checks, so the trigger plays no part in them or in the
            // reopened service.
            store.Exec(QStringLiteral("DROP TRIGGER REFUSE"));
        }

        QCOMPARE(Titles(service.Search(query, TSearchScope::All, -1)), titles);
        VerifyIndexAgreesWithScan(service, store.DatabasePath());
        // A new service on the same file, as after a restart, finds the same.
        TBlockServiceImpl reopened(store.DatabasePath(), store.Settings());
        QVERIFY(!reopened.SearchIndexMissing());
        QCOMPARE(Titles(reopened.Search(query, TSearchScope::All, -1)), titles);
    }

    // Bulk work leaves its articles out of the index under a note in the file. With the note
    // a search still answers as the plain reading does (articles above and below it, one
    // replaced by the replace rule, updated and deleted ones, a user save after the import),
    // also from a new service on the file; each step of the catch-up stands alone (a new
    // service after it, as after a kill -9, agrees too) and the last one removes the note.
    void searchStaysExactWithPendingArticles_data() {
        // How many articles each call of IndexPendingArticles may index. 100 exceeds the three
        // waiting, so that row finishes in one call.
        QTest::addColumn<int>("step");
        QTest::newRow("one article a step") << 1;
        QTest::newRow("two a step") << 2;
        QTest::newRow("all in one step") << 100;
    }
    void searchStaysExactWithPendingArticles() {
        QFETCH(int, step);
        TStoreFixture store;
        IBlockService &service = *store.Service();
        Fill(service);
        const QString helpTitle = QStringLiteral("一般性帮助");
        {
            TBulkWork bulk(service);
            TArticle help = NewLibraryArticle(QStringLiteral("grep"), helpTitle, QString());
            // The three saves in this block land above the note, which gives the pending count of
            // 3 checked below.
            service.SaveNewArticle(help, TLineList::FromLines({HelpTw}));
            TArticle doomed =
                NewLibraryArticle(QStringLiteral("coreutils"), QStringLiteral("缺少"), QString());
            service.SaveNewArticle(doomed, TLineList::FromLines({QStringLiteral("缺少操作对象")}));
            // The replace rule: the indexed article of this title goes, a new row comes.
            TArticle replacing = NewLibraryArticle(QStringLiteral("grep"), CnGrep, QString());
            // Saving CnGrep's title replaces the indexed CnGrep. The new row holds no 错误, so
            // CnGrep drops out of the error search.
            service.SaveNewArticle(replacing,
                                   TLineList::FromLines({QStringLiteral("内存耗尽"), HelpCn}));
            bulk.Finish();
        }
        // Three articles wait: the help article, 缺少, and the replacing CnGrep.
        QCOMPARE(service.IndexPendingArticles(0), 3);
        // User commands while the note is there: a new article, updates below and above the
        // note, deletions below and above it.
        TArticle saved =
            NewLibraryArticle(QStringLiteral("coreutils"), QStringLiteral("写入"), QString());
        service.SaveNewArticle(saved, TLineList::FromLines({QStringLiteral("写入错误")}));
        TArticle twCore = Stored(service, TwCore);
        service.UpdateArticle(twCore, TLineList::FromLines({QStringLiteral("記憶體耗盡"), HelpTw}));
        TArticle help = Stored(service, helpTitle);
        service.UpdateArticle(help, TLineList::FromLines({HelpCn, QStringLiteral("錯誤")}));
        TArticle twGrep = Stored(service, TwGrep);
        TArticle doomed = Stored(service, QStringLiteral("缺少"));
        const QList<TArticle *> deleted{&twGrep, &doomed};
        service.DeleteArticles(&deleted);
        // The user commands leave the count at 3, as before them.
        QCOMPARE(service.IndexPendingArticles(0), 3);

        // Books in the order of their first article: coreutils (its first row is older).
        const QStringList errors{CnCore, QStringLiteral("写入"), helpTitle};
        QCOMPARE(Titles(service.Search(QStringLiteral("錯誤"), TSearchScope::All, -1)), errors);
        VerifyIndexAgreesWithScan(service, store.DatabasePath());

        TBlockServiceImpl reopened(store.DatabasePath(), store.Settings());
        QVERIFY(!reopened.SearchIndexMissing());
        VerifyIndexAgreesWithScan(reopened, store.DatabasePath());
        // Counted with a step of 0, so the loop starts from the number waiting and indexes nothing
        // yet.
        int remaining = reopened.IndexPendingArticles(0);
        while (remaining > 0) {
            const int left = reopened.IndexPendingArticles(step);
            // Each call indexes at most step articles and returns how many are left. With step 2
            // the counts go 3, 1, 0.
            QCOMPARE(left, std::max(0, remaining - step));
            remaining = left;
            // A fresh service after each step must see the same count. Progress lives in the file,
            // so a kill between steps loses nothing.
            TBlockServiceImpl afterStep(store.DatabasePath(), store.Settings());
            QCOMPARE(afterStep.IndexPendingArticles(0), remaining);
            VerifyIndexAgreesWithScan(afterStep, store.DatabasePath());
        }
        // Without the note only the index answers: it holds the articles of the import now.
        TDm dm(store.DatabasePath());
        dm.Open();
        // After the last step the note is gone, which SearchPending::After reports as -1.
        QCOMPARE(SearchPending::After(dm), -1);
        dm.Close();
        // The answer is the same as with the note, now given by the index alone.
        QCOMPARE(Titles(reopened.Search(QStringLiteral("錯誤"), TSearchScope::All, -1)), errors);
        VerifyIndexAgreesWithScan(reopened, store.DatabasePath());
    }

    // A library made before the index (or by another program), indexed with another fold, or
    // changed by another program, is indexed at its first open, with progress to the last
    // article.
    void olderLibraryGetsIndex_data() {
        // Each value is one or more statements joined by "; ", run before any article is inserted.
        QTest::addColumn<QString>("before");
        QTest::newRow("no index") << WithoutIndex.join(QStringLiteral("; "));
        QTest::newRow("index of another fold")
            << QStringLiteral("UPDATE SEARCH_META SET VALUE='older' WHERE NAME='fold'");
        // The articles below go in by plain SQL, as another program writes them.
        QTest::newRow("index of a library another program wrote") << QStringLiteral("SELECT 1");
    }
    void olderLibraryGetsIndex() {
        QFETCH(QString, before);
        TStoreFixture store;
        // Splits the joined statements back apart, so the "no index" row runs its five drops one
        // by one.
        for (const QString &statement : before.split(QStringLiteral("; "))) {
            store.Exec(statement);
        }
        for (const TFixtureArticle &article : FixtureArticles()) {
            store.InsertArticle(QString::fromUtf16(article.Book), QString::fromUtf16(article.Title),
                                article.Lines.join(QStringLiteral("\r\n")));
        }
        TBlockServiceImpl service(store.DatabasePath(), store.Settings());
        // In all three rows the new service finds the index missing and must build it.
        QVERIFY(service.SearchIndexMissing());
        QList<std::pair<int, int>> told;
        // The callback records every report of progress as the pair done and total.
        service.BuildSearchIndex([&](int done, int total) { told.append({done, total}); });
        QVERIFY(!told.isEmpty());
        // Four articles are inserted, so progress runs from (0, 4) to (4, 4).
        QCOMPARE(told.first(), std::make_pair(0, 4));
        QCOMPARE(told.last(), std::make_pair(4, 4));
        QVERIFY(!service.SearchIndexMissing());
        QCOMPARE(Titles(service.Search(QStringLiteral("錯誤"), TSearchScope::All, -1)),
                 (QStringList{CnGrep, TwGrep, CnCore, TwCore}));
        VerifyIndexAgreesWithScan(service, store.DatabasePath());
    }

    // A read-only library without an index is read article by article: the same answers,
    // nothing written, no index asked for.
    void readOnlyLibraryIsScanned() {
        TStoreFixture store;
        for (const QString &statement : WithoutIndex) {
            store.Exec(statement);
        }
        for (const TFixtureArticle &article : FixtureArticles()) {
            store.InsertArticle(QString::fromUtf16(article.Book), QString::fromUtf16(article.Title),
                                article.Lines.join(QStringLiteral("\r\n")));
        }
        // The fixture's service lets go of the library before its folder and file are made
        // read-only.
        store.ReleaseService();
        TReadOnlyPlace readOnly(store.AppDir(),
                                {store.Folder().FilePath(QStringLiteral("db")),
                                 store.Folder().FilePath(QStringLiteral("db/Lumo.db"))});
        // Some environments cannot take write permission away, and the test is skipped there.
        if (!readOnly.IsValid()) {
            QSKIP("cannot make the library read-only here");
        }
        TBlockServiceImpl service(store.DatabasePath(), store.Settings());
        QVERIFY(service.IsReadOnly());
        // A read-only library reports no missing index, because one cannot be written there.
        // Search reads the articles one by one instead.
        QVERIFY(!service.SearchIndexMissing());
        QCOMPARE(Titles(service.Search(QStringLiteral("錯誤"), TSearchScope::All, -1)),
                 (QStringList{CnGrep, TwGrep, CnCore, TwCore}));
        QCOMPARE(Titles(service.Search(QStringLiteral("perl 比對"), TSearchScope::All, -1)),
                 QStringList{TwGrep});
        // InsertArticle is given no author, so the rows have none and author scope finds nothing.
        QCOMPARE(Titles(service.Search(QStringLiteral("繁體"), TSearchScope::Author, -1)),
                 (QStringList{}));
    }

    // mxtool search prints one hit a line, tab-separated, in the tree's order.
    void toolSearch_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("titles");
        // Each row lists the arguments after "search" and the expected exit code. The titles must
        // be printed in this order.
        QTest::newRow("all") << QStringList{QStringLiteral("錯誤")} << 0
                             << QStringList{CnGrep, TwGrep, CnCore, TwCore};
        // A limit of 2 keeps the first two in the tree's order: both grep articles.
        QTest::newRow("limit") << QStringList{QStringLiteral("錯誤"), QStringLiteral("--limit"),
                                              QStringLiteral("2")}
                               << 0 << QStringList{CnGrep, TwGrep};
        QTest::newRow("title scope")
            << QStringList{QStringLiteral("用法"), QStringLiteral("--scope"),
                           QStringLiteral("title")}
            << 0 << QStringList{CnCore, TwCore};
        // "用法" appears only in the coreutils titles, so text scope prints nothing.
        QTest::newRow("text scope")
            << QStringList{QStringLiteral("用法"), QStringLiteral("--scope"),
                           QStringLiteral("text")}
            << 0 << QStringList{};
        // An unknown scope or a limit that is not a number ends with exit code 2 and no hit lines.
        QTest::newRow("unknown scope")
            << QStringList{QStringLiteral("用法"), QStringLiteral("--scope"),
                           QStringLiteral("body")}
            << 2 << QStringList{};
        QTest::newRow("bad limit") << QStringList{QStringLiteral("用法"), QStringLiteral("--limit"),
                                                  QStringLiteral("many")}
                                   << 2 << QStringList{};
    }
    void toolSearch() {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, titles);
        TStoreFixture store;
        Fill(*store.Service());
        // The tool opens the library by itself, after the fixture's service has let it go.
        store.ReleaseService();
        const PackageFixtures::TToolRun run =
            PackageFixtures::RunTool(QStringList{QStringLiteral("search")} + options +
                                     QStringList{QStringLiteral("--app"), store.AppDir()});
        QCOMPARE(run.ExitCode, exitCode);
        QStringList printed;
        for (const QString &line : run.Out) {
            // Each printed line holds four tab-separated fields: a positive number first and the
            // title third.
            const QStringList fields = line.split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 4);
            QVERIFY(fields[0].toInt() > 0);
            printed.append(fields[2]);
        }
        QCOMPARE(printed, titles);
    }

    // mxtool search answers for the articles an import left out of the index, and indexes
    // them: the note is gone afterwards and the index alone answers as the plain reading does.
    void toolSearchCatchesUp() {
        TStoreFixture store;
        {
            // Fill runs inside bulk work, so all four articles wait above the note.
            TBulkWork bulk(*store.Service());
            Fill(*store.Service());
            bulk.Finish();
        }
        QCOMPARE(store.Service()->IndexPendingArticles(0), 4);
        store.ReleaseService();
        const PackageFixtures::TToolRun run =
            PackageFixtures::RunTool({QStringLiteral("search"), QStringLiteral("錯誤"),
                                      QStringLiteral("--app"), store.AppDir()});
        QCOMPARE(run.ExitCode, 0);
        // The tool finds all four through the pending articles and prints one line for each.
        QCOMPARE(run.Out.size(), 4);
        TBlockServiceImpl reopened(store.DatabasePath(), store.Settings());
        // The tool indexed what was waiting before it finished, so the reopened service counts
        // nothing pending.
        QCOMPARE(reopened.IndexPendingArticles(0), 0);
        // With no note left, the index alone must agree with the plain reading.
        VerifyIndexAgreesWithScan(reopened, store.DatabasePath());
    }
};

QTEST_GUILESS_MAIN(TestLibrarySearch)
#include "test_library_search.moc"
