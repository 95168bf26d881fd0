// mx_bench_store: how the article service compares with bare SQLite on a large library.
//  1. Saving: SaveNewArticle called once per article against the same rows inserted with one
//     prepared INSERT in one transaction, each into a copy of the same large library. The
//     service is measured twice: with the SQLite handle kept between operations (as built)
//     and with the file closed after every operation.
//  2. Listing: GetArticles of the whole library against a bare SELECT of the same columns.
//  3. The cost of one small commit under three journal settings: the store writes through a
//     WAL, user commands with synchronous=FULL, bulk work with NORMAL (mx_bench_commands
//     measures both through the service).
#include "bench/BenchSupport.h"
#include "bench/LibraryGenerator.h"

#include "app/GlobalManager.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"
#include "util/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct TNewArticle {
    TArticle Header;
    TLineList Lines;
    QString Text; // the stored form, ready for the bare insert
};

// The service is built inside the timed lambda, so opening the library and closing it at the end
// count towards the time. Each call gets its own copy of the header, which leaves the shared list
// unchanged for the other runs.
double SaveThroughService(const QString &path, const TGlobalManager &settings,
                          TDm::THandlePolicy policy, const QList<TNewArticle> &articles) {
    return Seconds([&] {
        TBlockServiceImpl service(path, settings, policy);
        for (const TNewArticle &article : articles) {
            TArticle header = article.Header;
            service.SaveNewArticle(header, article.Lines);
        }
    });
}

// Commit is inside the timed lambda, so the final write of the single transaction is part of the
// measured time. Without it the rows would not be counted as saved.
double SaveBare(const QString &path, const QList<TNewArticle> &articles) {
    return Seconds([&] {
        TBareWriter writer(path);
        for (const TNewArticle &article : articles) {
            writer.Insert(article.Header, article.Text);
        }
        writer.Commit();
    });
}

// Reads the header columns of every row of this library, keeping nothing but a checksum.
qint64 SelectHeadersBare(const QSqlDatabase &db) {
    // A forward-only query lets the driver step through rows without keeping earlier ones, which
    // keeps the read close to a bare scan.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Only rows matching the WHERE filter are read. The columns are the same ones that are
    // compared with GetArticles.
    if (!query.exec(QStringLiteral(
            "SELECT ID,LANG,EDITION_NAME,GRADE,TYPE,TITLE,AUTHOR,DIR,WORD_COUNT,USE_RATE "
            "FROM EARTICLE WHERE EDITION_NAME ='PS.A.0' AND TYPE=3"))) {
        throw EDatabaseError(query.lastError().text());
    }
    qint64 sum = 0;
    // Every column is touched, and the sum is returned, so the values must be fetched and
    // converted. The integers are added as they are, and the text columns add only their lengths.
    while (query.next()) {
        sum += query.value(0).toInt() + query.value(3).toInt() + query.value(4).toInt() +
               query.value(8).toInt() + query.value(9).toInt();
        sum += query.value(1).toString().size() + query.value(2).toString().size() +
               query.value(5).toString().size() + query.value(6).toString().size() +
               query.value(7).toString().size();
    }
    return sum;
}

// Microseconds per commit of one small row, each in its own transaction.
double CommitCost(const QString &folder, const QString &journal, const QString &synchronous,
                  int commits) {
    const QString path = DatabasePath(folder);
    CreateDatabaseIfMissing(path);
    TPlainConnection connection(path);
    connection.Exec(QStringLiteral("PRAGMA journal_mode=") + journal);
    connection.Exec(QStringLiteral("PRAGMA synchronous=") + synchronous);
    // No transaction is opened, so under SQLite's autocommit each exec is a commit of its own.
    // This is what the loop measures.
    QSqlQuery insert(connection.Database());
    insert.prepare(QStringLiteral("INSERT INTO EARTICLE (TITLE,DIR,[TEXT]) VALUES (?,?,?)"));
    const QString text(1000, QChar(u'字'));
    const double seconds = Seconds([&] {
        for (int i = 0; i < commits; ++i) {
            insert.bindValue(0, QString::number(i));
            insert.bindValue(1, QStringLiteral("书"));
            insert.bindValue(2, text);
            if (!insert.exec()) {
                throw EDatabaseError(insert.lastError().text());
            }
        }
    });
    // Seconds are turned into microseconds per commit. For example, 500 commits in 0.25 s give
    // 0.25 × 1e6 / 500 = 500 us.
    return seconds * 1e6 / commits;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Benchmarks the article service against bare SQLite."));
    parser.addHelpOption();
    const QCommandLineOption existing(
        QStringLiteral("existing"),
        QStringLiteral("Articles already in the library (default 100000)."), QStringLiteral("N"),
        QStringLiteral("100000"));
    const QCommandLineOption saves(QStringLiteral("saves"),
                                   QStringLiteral("Articles saved (default 10000)."),
                                   QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Article size in GBK bytes (default 2048)."),
                                  QStringLiteral("BYTES"), QStringLiteral("2048"));
    const QCommandLineOption books(QStringLiteral("books"),
                                   QStringLiteral("Books in the library (default 200)."),
                                   QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption commits(QStringLiteral("commits"),
                                     QStringLiteral("Commits per journal setting (default 500)."),
                                     QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption closedSaves(
        QStringLiteral("closed-saves"),
        QStringLiteral(
            "Articles saved with the file closed after each operation (default 300; it is slow)."),
        QStringLiteral("N"), QStringLiteral("300"));
    const QCommandLineOption work(
        QStringLiteral("work"),
        QStringLiteral("Folder for the libraries (default: a temporary folder, removed)."),
        QStringLiteral("DIR"));
    parser.addOptions({existing, saves, size, books, commits, closedSaves, work});
    parser.process(app);

    // The temporary folder is always created and is removed when main returns. It is used only
    // when --work is not given.
    QTemporaryDir temporary;
    const QString workDir = parser.isSet(work) ? parser.value(work) : temporary.path();
    QDir().mkpath(workDir);

    TLibraryShape shape;
    shape.Books = parser.value(books).toInt();
    shape.Articles = parser.value(existing).toInt();
    shape.ArticleBytes = parser.value(size).toInt();
    const int saveCount = parser.value(saves).toInt();

    try {
        TGlobalManager settings(workDir);

        const QString basePath = DatabasePath(workDir + QStringLiteral("/base"));
        // Any earlier base file in the work folder is deleted so that FillLibrary builds the
        // library from nothing.
        QFile::remove(basePath);
        const double fillSeconds = Seconds([&] { FillLibrary(basePath, shape, 1); });
        std::printf("Library: %d articles in %d books, %d GBK bytes each, %.0f MB file, built in "
                    "%.1f s\n\n",
                    shape.Articles, shape.Books, shape.ArticleBytes,
                    static_cast<double>(QFileInfo(basePath).size()) / 1e6, fillSeconds);

        // New titles in the library's books: the replace rule looks but finds nothing.
        QList<TNewArticle> fresh;
        TLibraryGenerator generator(2);
        for (int i = 0; i < saveCount; ++i) {
            // Articles 0, 3, 6, … pass true as the second argument, and the others pass false.
            const QStringList lines = generator.ArticleLines(shape.ArticleBytes, i % 3 == 0);
            // Book numbers cycle from 1 to Books, for example i = 205 with 200 books gives book 6.
            // qMax keeps the modulo at 1 when --books is 0, so every article then goes to book 1.
            const QString dir = TLibraryGenerator::BookName(i % qMax(1, shape.Books) + 1);
            // The titles are numbered from 1, so each title is distinct within one run.
            const QString title = QStringLiteral("新文%1").arg(i + 1);
            fresh.append({TLibraryGenerator::MakeHeader(dir, title, lines),
                          TLineList::FromLines(lines), StoredText(lines)});
        }

        // There is one copy of the base library per save method. Each one starts from the same
        // rows and never sees the articles another method added.
        const QString keptPath = CopyLibrary(basePath, workDir + QStringLiteral("/kept"));
        const QString closedPath = CopyLibrary(basePath, workDir + QStringLiteral("/closed"));
        const QString barePath = CopyLibrary(basePath, workDir + QStringLiteral("/bare"));

        // The closed-file run saves only the first min(saves, closed-saves) articles, by default
        // 300 of 10000, because each of its saves opens and closes the file.
        const QList<TNewArticle> closedSubset =
            fresh.mid(0, qMin(fresh.size(), parser.value(closedSaves).toInt()));
        const double bareSave = SaveBare(barePath, fresh);
        const double keptSave =
            SaveThroughService(keptPath, settings, TDm::THandlePolicy::KeepHandle, fresh);
        const double closedSave =
            SaveThroughService(closedPath, settings, TDm::THandlePolicy::CloseHandle, closedSubset);
        // These are microseconds per article. For example, 10000 saves in 2.5 s give 250 us.
        // qMax(1, …) keeps the division defined when --saves is 0.
        const double bareEach = bareSave * 1e6 / qMax(1, saveCount);
        const double keptEach = keptSave * 1e6 / qMax(1, saveCount);
        // This run divides by the size of the subset rather than by saveCount, because it saved
        // fewer articles.
        const double closedEach = closedSave * 1e6 / qMax(1, static_cast<int>(closedSubset.size()));
        std::printf("Saving new articles of %d GBK bytes into that library\n", shape.ArticleBytes);
        std::printf("  %-52s %6d  %8.2f s %9.1f us/article %7.1fx\n",
                    "SaveNewArticle, SQLite handle kept (as built)", saveCount, keptSave, keptEach,
                    keptEach / bareEach);
        std::printf("  %-52s %6d  %8.2f s %9.1f us/article %7.1fx\n",
                    "SaveNewArticle, file closed after each operation",
                    static_cast<int>(closedSubset.size()), closedSave, closedEach,
                    closedEach / bareEach);
        std::printf("  %-52s %6d  %8.2f s %9.1f us/article %7.1fx\n",
                    "bare: one transaction, one prepared INSERT", saveCount, bareSave, bareEach,
                    1.0);

        std::printf(
            "\nListing the %d article headers (best of 5, runs interleaved, after one warm-up)\n",
            shape.Articles);
        // Listing reads the base file rather than the copies, so it sees only the library as
        // built, without any of the new articles.
        TBlockServiceImpl service(basePath, settings);
        TBlockServiceImpl closingService(basePath, settings, TDm::THandlePolicy::CloseHandle);
        // The timings start at 1e300, so the first measured value always replaces them in
        // std::min.
        double getArticles = 1e300;
        double getArticlesClosing = 1e300;
        double getDirNames = 1e300;
        double bareSelect = 1e300;
        {
            // The plain connection is scoped to this block, so it is closed before the commit
            // tests open connections of their own.
            TPlainConnection connection(basePath);
            // There is one untimed call each before the runs. After it, the service and the plain
            // connection meet a library that has already been read once.
            service.GetArticles();
            SelectHeadersBare(connection.Database());
            // Each run times all four readings in turn. Any drift in the machine then falls on all
            // of them alike, and only the best of five is kept.
            for (int run = 0; run < 5; ++run) {
                bareSelect = std::min(bareSelect,
                                      Seconds([&] { SelectHeadersBare(connection.Database()); }));
                getArticles = std::min(getArticles, Seconds([&] { service.GetArticles(); }));
                getArticlesClosing =
                    std::min(getArticlesClosing, Seconds([&] { closingService.GetArticles(); }));
                getDirNames = std::min(getDirNames, Seconds([&] { service.GetDirNames(); }));
            }
        }
        // The ratio column is each time divided by the bare SELECT. For example, 0.30 s against
        // 0.10 s prints 3.0x.
        std::printf("  %-52s %8.3f s  %6.1fx\n", "GetArticles, SQLite handle kept (as built)",
                    getArticles, getArticles / bareSelect);
        std::printf("  %-52s %8.3f s  %6.1fx\n", "GetArticles, file closed after each operation",
                    getArticlesClosing, getArticlesClosing / bareSelect);
        std::printf("  %-52s %8.3f s  %6.1fx\n", "bare SELECT of the same columns", bareSelect,
                    1.0);
        std::printf("  %-52s %8.3f s\n", "GetDirNames (for comparison)", getDirNames);

        const int commitCount = parser.value(commits).toInt();
        std::printf("\nOne small commit (a 1000-character row, own transaction), %d commits each\n",
                    commitCount);
        // There are three settings, all run with the same commit count. Their order sets the order
        // of the printed lines.
        const struct {
            const char *Journal;
            const char *Synchronous;
            const char *Note;
        } settingsToTry[] = {{"DELETE", "FULL", "rollback journal (SQLite's default)"},
                             {"WAL", "FULL", "WAL, flush at every commit (user commands)"},
                             {"WAL", "NORMAL", "WAL, flush at checkpoints (bulk work)"}};
        for (const auto &setting : settingsToTry) {
            // Each setting gets its own folder, for example "<work>/journal-WAL-NORMAL". This
            // means each one writes to a database file of its own.
            const QString folder = workDir + QStringLiteral("/journal-") +
                                   QLatin1String(setting.Journal) + QLatin1Char('-') +
                                   QLatin1String(setting.Synchronous);
            const double cost = CommitCost(folder, QLatin1String(setting.Journal),
                                           QLatin1String(setting.Synchronous), commitCount);
            std::printf("  %-8s %-8s %-40s %8.1f us/commit\n", setting.Journal, setting.Synchronous,
                        setting.Note, cost);
        }

        // Both runs saved saveCount articles, so the ratio of total times equals the ratio of the
        // per-article times printed above.
        std::printf("\nRatios (as built): SaveNewArticle / bare insert = %.1fx (goal <= 10x); "
                    "GetArticles / bare SELECT = %.1fx (goal <= 3x)\n",
                    keptSave / bareSave, getArticles / bareSelect);
    } catch (const EMxError &error) {
        // Errors raised by the store or by the helpers end the benchmark with exit code 1 after a
        // message on stderr.
        std::fprintf(stderr, "mx_bench_store: %s\n", error.what());
        return 1;
    }
    return 0;
}
