// mx_bench_search [--articles N] [--queries N] [--keep DIR]: the library's search on a library
// of real prose (manpages-zh, and the zh_TW catalogues for traditional text, cut into
// articles of about 2 KB at random places), against a brute-force scan of the same table
// (instr over title, author and text; LIKE as well). Prints the index build, the query times
// of each kind (median and worst, first page and full count), the agreement with a plain
// folded reading of every article on random queries, the index's size, and the cost of the
// index for bulk stores and one user save.
#include "bench/BenchSupport.h"
#include "bench/LibraryGenerator.h"

#include "app/GlobalManager.h"
#include "search/SearchQuery.h"
#include "search/TextFold.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Chinese characters take three bytes each in UTF-8, so 700 characters come to about 2,100 bytes.
constexpr int ArticleChars = 700; // about 2 KB of UTF-8 Chinese

// Median sorts Ms in place, so it reorders the samples. It takes the element at size/2: index 4 of
// 9 samples, or the upper middle for an even count. An empty list gives 0.
struct TTimes {
    QList<double> Ms;
    double Median() {
        std::sort(Ms.begin(), Ms.end());
        return Ms.isEmpty() ? 0 : Ms[Ms.size() / 2];
    }
    double Worst() { return Ms.isEmpty() ? 0 : *std::max_element(Ms.begin(), Ms.end()); }
};

// Converts the seconds measured by Seconds into milliseconds, the unit the table prints.
double Ms(const std::function<void()> &work) {
    return Seconds(work) * 1000.0;
}

// A query of a kind, drawn from the text of a random article of the pool.
QString DrawQuery(const QString &kind, const QString &pool, QRandomGenerator &random) {
    // The lambda draws random windows of the given length and retries until every character is Han
    // (han) or an ASCII letter (not han). It has no retry limit, so the pool must be longer than
    // the length and hold at least one such run.
    const auto piece = [&](int length, bool han) {
        for (;;) {
            const int at = int(random.bounded(int(pool.size() - length)));
            const QString candidate = pool.mid(at, length);
            bool ok = true;
            for (const QChar c : candidate) {
                const bool isHan = c.script() == QChar::Script_Han;
                ok = ok && (han ? isHan : (c.isLetter() && c.unicode() < 0x80));
            }
            if (ok) {
                return candidate;
            }
        }
    };
    // Kinds are matched by their exact label, and any label not listed here falls through to two
    // terms.
    if (kind == u"1 char") {
        return piece(1, true);
    }
    if (kind == u"2 chars") {
        return piece(2, true);
    }
    if (kind == u"3 chars") {
        return piece(3, true);
    }
    if (kind == u"5 chars") {
        return piece(5, true);
    }
    if (kind == u"latin") {
        // Latin queries are uppercased, so hits on the lowercase prose depend on the search
        // folding case.
        return piece(6, false).toUpper();
    }
    if (kind == u"traditional") {
        // A simplified piece asked for in traditional: the fold makes them one.
        QString text = piece(2, true);
        // Characters missing from the map keep themselves through value(c, c), so a query may mix
        // forms.
        static const QHash<QChar, QChar> someTraditional{
            {u'们', u'們'}, {u'这', u'這'}, {u'个', u'個'}, {u'时', u'時'}, {u'说', u'說'},
            {u'数', u'數'}, {u'据', u'據'}, {u'件', u'件'}, {u'认', u'認'}, {u'设', u'設'}};
        for (QChar &c : text) {
            c = someTraditional.value(c, c);
        }
        return text;
    }
    // Two independent two-character Han terms, separated by one space.
    return piece(2, true) + QLatin1Char(' ') + piece(2, true); // two terms
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption articlesOption(QStringLiteral("articles"),
                                            QStringLiteral("Articles (default 100000)."),
                                            QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption queriesOption(QStringLiteral("queries"),
                                           QStringLiteral("Random queries checked (default 200)."),
                                           QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption keepOption(QStringLiteral("keep"),
                                        QStringLiteral("Build the library in DIR and keep it."),
                                        QStringLiteral("DIR"));
    parser.addOptions({articlesOption, queriesOption, keepOption});
    parser.process(app);
    // A value that is not a number reads as 0 articles or 0 queries.
    const int articleCount = parser.value(articlesOption).toInt();
    const int queryCount = parser.value(queriesOption).toInt();

    QTemporaryDir temporary;
    // With --keep the library is built in DIR. The temporary directory still exists but holds
    // nothing.
    const QString appDir = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(appDir);
    const QString path = DatabasePath(appDir);
    // The database and its WAL and shared-memory files are removed, so a kept DIR always starts
    // from an empty library.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(path + QLatin1String(suffix));
    }

    const QString pool = RealChineseProse();
    std::printf("prose pool: %lld characters\n", static_cast<long long>(pool.size()));
    QElapsedTimer fold;
    fold.start();
    // The first call to Instance builds the fold table, so this measures that one-time cost. Later
    // calls reuse the built table.
    TTextFold::Instance();
    std::printf("fold table: %lld ms\n", static_cast<long long>(fold.elapsed()));

    // The library without its index, as a library made before it is.
    CreateDatabaseIfMissing(path);
    // Seed 7 makes the articles and the queries repeat from run to run.
    QRandomGenerator random(7);
    {
        // Dropping the search triggers and tables before the inserts means no index work happens
        // while writing, and BuildSearchIndex then starts from nothing.
        TPlainConnection plain(path);
        for (const char *drop :
             {"DROP TRIGGER SEARCH_STALE_INSERT", "DROP TRIGGER SEARCH_STALE_DELETE",
              "DROP TRIGGER SEARCH_STALE_UPDATE", "DROP TABLE SEARCH_INDEX",
              "DROP TABLE SEARCH_META"}) {
            plain.Exec(QLatin1String(drop));
        }
    }
    {
        // The writer inserts straight into the tables, bypassing the service, and all rows become
        // visible at Commit.
        TBareWriter writer(path);
        for (int i = 0; i < articleCount; ++i) {
            const int at = int(random.bounded(int(pool.size() - ArticleChars)));
            const QString text = pool.mid(at, ArticleChars);
            const QString title = text.left(12).simplified();
            // The book name is the prefix plus i/1000 as four zero-padded digits. Article 12345
            // goes to book 0012, so each book holds 1,000 consecutive articles.
            const QString dir = QStringLiteral("书目%1").arg(i / 1000, 4, 10, QLatin1Char('0'));
            TArticle header = TLibraryGenerator::MakeHeader(dir, title, {text});
            writer.Insert(header, text);
        }
        writer.Commit();
    }

    TGlobalManager settings(appDir);
    TBlockServiceImpl service(path, settings);
    int told = 0;
    // The progress callback only counts its calls, which are printed as the number of reports.
    const double buildS = Seconds([&] { service.BuildSearchIndex([&](int, int) { ++told; }); });
    std::printf("index build: %d articles in %.1f s (%d progress reports)\n", articleCount, buildS,
                told);
    {
        TPlainConnection plain(path);
        QSqlQuery q(plain.Database());
        // Casting to BLOB makes LENGTH count bytes instead of characters. The dbstat query sums
        // the page sizes of every table and index whose name starts with SEARCH.
        q.exec(QStringLiteral("SELECT SUM(LENGTH(CAST(TEXT AS BLOB))) FROM EARTICLE"));
        q.next();
        const double textMb = q.value(0).toDouble() / 1e6;
        q.exec(QStringLiteral("SELECT SUM(pgsize) FROM dbstat WHERE name LIKE 'SEARCH_%'"));
        q.next();
        const double indexMb = q.value(0).toDouble() / 1e6;
        // For example, 210 MB of text and 420 MB of index print 2.00x.
        std::printf("text %.1f MB, index %.1f MB (%.2fx)\n", textMb, indexMb, indexMb / textMb);
    }

    // Query kinds: the search's first page (50 hits) and its full count (the same call
    // counts all), against instr and LIKE scans of the same rows.
    const QStringList kinds{QStringLiteral("1 char"),   QStringLiteral("2 chars"),
                            QStringLiteral("3 chars"),  QStringLiteral("5 chars"),
                            QStringLiteral("latin"),    QStringLiteral("traditional"),
                            QStringLiteral("two terms")};
    TPlainConnection plain(path);
    QSqlQuery instr(plain.Database());
    // The instr scan counts rows holding the term in any of the three fields, while the LIKE scan
    // looks at TEXT only.
    instr.prepare(QStringLiteral("SELECT COUNT(*) FROM EARTICLE WHERE instr(TITLE, :Q) OR "
                                 "instr(AUTHOR, :Q) OR instr(TEXT, :Q)"));
    QSqlQuery like(plain.Database());
    like.prepare(QStringLiteral("SELECT COUNT(*) FROM EARTICLE WHERE TEXT LIKE :Q"));
    std::printf("%-12s %9s %9s %9s %9s %9s %9s %8s\n", "kind", "page med", "page max", "all max",
                "instr med", "LIKE med", "hits med", "scan/ix");
    for (const QString &kind : kinds) {
        TTimes page, all, scan, likeScan;
        QList<double> hits;
        // Nine queries per kind, so each median is the fifth value after sorting.
        for (int i = 0; i < 9; ++i) {
            const QString query = DrawQuery(kind, pool, random);
            TSearchResult result;
            // The hit count is taken from the first-page call, while the second call with 0 is
            // timed only.
            page.Ms.append(Ms([&] { result = service.Search(query, TSearchScope::All, 50); }));
            all.Ms.append(Ms([&] { service.Search(query, TSearchScope::All, 0); }));
            hits.append(result.Total);
            // Both scans get only the first term. For two terms they count rows holding one term
            // and time that work, not the search's hits.
            const QString firstTerm = query.section(QLatin1Char(' '), 0, 0);
            scan.Ms.append(Ms([&] {
                instr.bindValue(QStringLiteral(":Q"), firstTerm);
                instr.exec();
                instr.next();
            }));
            likeScan.Ms.append(Ms([&] {
                like.bindValue(QStringLiteral(":Q"),
                               QLatin1Char('%') + firstTerm + QLatin1Char('%'));
                like.exec();
                like.next();
            }));
        }
        std::sort(hits.begin(), hits.end());
        const double pageMedian = page.Median();
        const double scanMedian = scan.Median();
        std::printf("%-12s %9.1f %9.1f %9.1f %9.1f %9.1f %9.0f %8.1f\n", qPrintable(kind),
                    pageMedian, page.Worst(), all.Worst(), scanMedian, likeScan.Median(),
                    hits[hits.size() / 2], scanMedian / std::max(pageMedian, 0.001));
    }

    // Agreement: random queries of every kind, the index against one folded reading of
    // every article that answers all of them.
    QList<QString> queries;
    for (int i = 0; i < queryCount; ++i) {
        // Kinds are cycled by index. With 200 queries the first four kinds get 29 queries each and
        // the last three get 28.
        queries.append(DrawQuery(kinds[i % kinds.size()], pool, random));
    }
    QList<TSearchQuery> parsed;
    for (const QString &query : queries) {
        // Each query is parsed once, outside the timed scan.
        parsed.append(TSearchQuery(query, TSearchScope::All));
    }
    // The scan reads rows in ID order, so each scanned list is already sorted. That is why the
    // index ids are sorted before comparing.
    QList<QList<int>> scanned(queries.size());
    const double scanS = Seconds([&] {
        QSqlQuery rows(plain.Database());
        rows.setForwardOnly(true);
        rows.exec(QStringLiteral("SELECT ID, TITLE, AUTHOR, TEXT FROM EARTICLE ORDER BY ID"));
        const TTextFold &folder = TTextFold::Instance();
        // Each row is folded once and tested against every parsed query, so the whole agreement
        // check costs one pass over the table.
        while (rows.next()) {
            const QString title = folder.Fold(rows.value(1).toString());
            const QString author = folder.Fold(rows.value(2).toString());
            const QString text = folder.Fold(rows.value(3).toString());
            for (qsizetype q = 0; q < parsed.size(); ++q) {
                if (parsed[q].Matches(title, author, text)) {
                    scanned[q].append(rows.value(0).toInt());
                }
            }
        }
    });
    int agree = 0;
    for (qsizetype q = 0; q < queries.size(); ++q) {
        // A query agrees only if its hit ids, with -1 as the limit, equal the scan's ids exactly.
        // A difference prints both counts.
        const TSearchResult result = service.Search(queries[q], TSearchScope::All, -1);
        QList<int> ids;
        for (const TSearchHit &hit : result.Hits) {
            ids.append(hit.Id);
        }
        std::sort(ids.begin(), ids.end()); // the books are runs of ids in this library
        if (ids == scanned[q]) {
            ++agree;
        } else {
            std::printf("DIFFERS: %s (index %lld, scan %lld)\n", qPrintable(queries[q]),
                        static_cast<long long>(ids.size()),
                        static_cast<long long>(scanned[q].size()));
        }
    }
    std::printf("agreement: %d of %lld random queries identical to a folded scan (%.1f s)\n", agree,
                static_cast<long long>(queries.size()), scanS);

    // The index's cost for stores: 10,000 articles in bulk (the path of the batch and the
    // package import) and single user saves, with the index and on a copy without it.
    const auto storeRun = [&](const QString &libraryPath, const char *label) {
        // The settings folder is the parent of the folder that holds the copied library.
        TGlobalManager copySettings(QFileInfo(libraryPath).absolutePath() + QStringLiteral("/.."));
        TBlockServiceImpl copy(libraryPath, copySettings);
        // Each run reseeds with 11, so both copies store the same texts in the same order.
        QRandomGenerator texts(11);
        const double bulkS = Seconds([&] {
            // The bulk scope wraps all 10,000 long saves, and Finish is inside the timed work, so
            // its cost counts.
            TBulkWork bulk(copy);
            for (int i = 0; i < 10000; ++i) {
                const int at = int(texts.bounded(int(pool.size() - ArticleChars)));
                const QString text = pool.mid(at, ArticleChars);
                TArticle article = TLibraryGenerator::MakeHeader(
                    QStringLiteral("导入"), QStringLiteral("导入%1").arg(i), {text});
                copy.SaveLongArticle(article, TLineList::FromStoredText(text));
            }
            bulk.Finish();
        });
        TTimes saves;
        // Twenty single saves, timed one by one through the ordinary save path.
        for (int i = 0; i < 20; ++i) {
            const QString text =
                pool.mid(int(texts.bounded(int(pool.size() - ArticleChars))), ArticleChars);
            TArticle article = TLibraryGenerator::MakeHeader(
                QStringLiteral("保存"), QStringLiteral("保存%1").arg(i), {text});
            saves.Ms.append(
                Ms([&] { copy.SaveNewArticle(article, TLineList::FromStoredText(text)); }));
        }
        std::printf("%s: 10,000 articles in bulk %.2f s; one save median %.1f ms, worst %.1f ms\n",
                    label, bulkS, saves.Median(), saves.Worst());
    };
    // Both copies come from the same built library. One is stripped of the search triggers and
    // tables and vacuumed, so it stands for a library without the index.
    QTemporaryDir withDir, withoutDir;
    const QString withPath = CopyLibrary(path, withDir.path());
    const QString withoutPath = CopyLibrary(path, withoutDir.path());
    {
        TPlainConnection without(withoutPath);
        for (const char *drop :
             {"DROP TRIGGER SEARCH_STALE_INSERT", "DROP TRIGGER SEARCH_STALE_DELETE",
              "DROP TRIGGER SEARCH_STALE_UPDATE", "DROP TABLE SEARCH_INDEX",
              "DROP TABLE SEARCH_META"}) {
            without.Exec(QLatin1String(drop));
        }
        without.Exec(QStringLiteral("VACUUM"));
    }
    // Both runs store identical texts, so the two lines differ only by the index's cost.
    storeRun(withPath, "with the index");
    storeRun(withoutPath, "without it");
    return 0;
}
