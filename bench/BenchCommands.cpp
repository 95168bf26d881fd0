// mx_bench_commands: what durability costs the commands that write, and deleting many ticked
// articles. Every figure is the median of --rounds rounds; the runs of one comparison
// alternate inside each round, so a busy machine weighs on both sides alike.
//  1. Saving the shown article (UpdateArticle) as a user command: synchronous=FULL and a WAL
//     checkpoint after each save (as built), against the same saves with synchronous=NORMAL
//     and no checkpoint (bulk-work settings, which user commands used before).
//  2. A bulk import of new articles (SaveNewArticle inside TBulkWork) with its final
//     durability step (Finish: one checkpoint that syncs the WAL and the library file),
//     against the same articles stored one by one as user commands, and a bare insert in one
//     transaction.
//  3. Deleting ticked articles (DeleteArticles, the waiting window's work) against a bare
//     DELETE of the same ids: one transaction, one prepared DELETE per id.
#include "bench/BenchSupport.h"
#include "bench/LibraryGenerator.h"

#include "app/GlobalManager.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"
#include "util/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One generated article ready for both paths: the header and line list that the service stores,
// and Text that the bare writer inserts directly.
struct TNewArticle {
    TArticle Header;
    TLineList Lines;
    QString Text; // the stored form, for the bare insert
};

// Sorts a copy. For an even count it takes the upper middle value (four values give the third
// smallest), and no rounds give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Each round's value times scale (1e3 turns seconds into milliseconds), to three significant
// digits, joined for the bracketed list after a median.
QString Rounds(const std::vector<double> &values, double scale) {
    QStringList texts;
    for (double value : values) {
        texts << QString::number(value * scale, 'g', 3);
    }
    return texts.join(QStringLiteral(" / "));
}

// The generator is seeded, so one seed always yields the same articles, while different seeds give
// each round its own set.
QList<TNewArticle> NewArticles(int count, int bytes, int books, quint32 seed) {
    QList<TNewArticle> articles;
    TLibraryGenerator generator(seed);
    for (int i = 0; i < count; ++i) {
        // Every third article (i = 0, 3, 6, …) passes true as ArticleLines' second argument.
        const QStringList lines = generator.ArticleLines(bytes, i % 3 == 0);
        // Books are assigned round-robin and numbered from 1. A book count of 0 or less is raised
        // to 1, so the modulo never divides by zero.
        const QString dir = TLibraryGenerator::BookName(i % qMax(1, books) + 1);
        // Seed and 1-based index in the title keep titles distinct within a round and across
        // rounds.
        const QString title = QStringLiteral("新文%1-%2").arg(seed).arg(i + 1);
        articles.append({TLibraryGenerator::MakeHeader(dir, title, lines),
                         TLineList::FromLines(lines), StoredText(lines)});
    }
    return articles;
}

// The articles a user ticks in the tree: whole books in tree order, until the count is met.
QList<TArticle *> TickedArticles(const TBookList &books, int count) {
    QList<TArticle *> ticked;
    for (const auto &book : books) {
        for (const auto &article : book.Item->Articles) {
            // Checked before appending, so exactly count articles are taken, or all of them when
            // the library holds fewer.
            if (ticked.size() == count) {
                return ticked;
            }
            ticked.append(article.Item.get());
        }
    }
    return ticked;
}

// --- 1. Saving the shown article ---------------------------------------------------------

void BenchSaves(const QString &workDir, const QString &basePath, const TGlobalManager &settings,
                int saves, int rounds) {
    // Works on a copy, so the base library stays as filled for later sections.
    const QString path = CopyLibrary(basePath, workDir + QStringLiteral("/saves"));
    TBlockServiceImpl service(path, settings);
    const std::unique_ptr<TBookList> books = service.GetArticles();
    const QList<TArticle *> targets = TickedArticles(*books, saves);
    TLibraryGenerator generator(7);
    const TLineList edited =
        TLineList::FromLines(generator.ArticleLines(2048, true)); // a page the user typed

    int saved = 0;
    const auto saveAll = [&] {
        for (TArticle *article : targets) {
            // The counter runs across all rounds and both settings, so every save sets a UseRate
            // never written before.
            article->UseRate = ++saved; // every save changes its row
            // Any save not reporting exactly one row aborts the whole run through main's catch.
            if (service.UpdateArticle(*article, edited) != 1) {
                throw EMxError(QStringLiteral("a save wrote no row"));
            }
        }
    };
    std::vector<double> full;
    std::vector<double> normal;
    for (int round = 0; round < rounds; ++round) {
        // The first run saves outside any TBulkWork. Constructing bulk switches the service to its
        // bulk-work mode for the second run, and Finish closes that mode before the round ends, so
        // each round starts again with user commands.
        full.push_back(Seconds(saveAll));
        TBulkWork bulk(service);
        normal.push_back(Seconds(saveAll));
        bulk.Finish();
    }
    // Where the time of a save goes: the same UPDATE on a plain connection, committed with
    // each setting, with and without the checkpoint.
    const QString barePath = CopyLibrary(basePath, workDir + QStringLiteral("/saves-bare"));
    QList<int> ids;
    for (const TArticle *article : targets) {
        ids.append(article->Id);
    }
    const QString pageText = edited.Text();
    int written = 0;
    std::vector<double> bareNormal;
    std::vector<double> bareFull;
    std::vector<double> bareFullCheckpoint;
    {
        TPlainConnection connection(barePath);
        QSqlQuery update(connection.Database());
        update.prepare(QStringLiteral("UPDATE EARTICLE SET [TEXT]=? WHERE ID=?"));
        // The flag decides whether every single UPDATE is followed by a truncating WAL checkpoint,
        // putting that cost into each save.
        const auto updateAll = [&](bool checkpoint) {
            for (int id : ids) {
                // A text of its own each time, as the service's saves write a new page too.
                update.bindValue(0, pageText + QString::number(++written));
                update.bindValue(1, id);
                if (!update.exec()) {
                    throw EDatabaseError(update.lastError().text());
                }
                update.finish(); // as the store does: no statement holds the checkpoint back
                if (checkpoint) {
                    connection.Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                }
            }
        };
        for (int round = 0; round < rounds; ++round) {
            // synchronous is set on the connection before each timed pair. FULL then stays in
            // force for both the plain run and the checkpoint run.
            connection.Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            bareNormal.push_back(Seconds([&] { updateAll(false); }));
            connection.Exec(QStringLiteral("PRAGMA synchronous=FULL"));
            bareFull.push_back(Seconds([&] { updateAll(false); }));
            bareFullCheckpoint.push_back(Seconds([&] { updateAll(true); }));
        }
    }
    // Converts seconds per round into milliseconds per save. With 100 targets, each is 10, so a
    // 0.5 s round prints 5 ms.
    const double each = 1e3 / static_cast<double>(targets.size());
    std::printf("1. Saving the shown article (UpdateArticle of a 2048-byte page), %d saves a "
                "round (ms a save; rounds in brackets)\n",
                static_cast<int>(targets.size()));
    std::printf("   %-58s %8.2f  (%s)\n", "synchronous=FULL, checkpoint after each (as built)",
                Median(full) * each, qPrintable(Rounds(full, each)));
    std::printf("   %-58s %8.2f  (%s)\n", "synchronous=NORMAL, no checkpoint (before)",
                Median(normal) * each, qPrintable(Rounds(normal, each)));
    std::printf("   %-58s %8.2f  (%s)\n", "bare UPDATE, synchronous=NORMAL",
                Median(bareNormal) * each, qPrintable(Rounds(bareNormal, each)));
    std::printf("   %-58s %8.2f  (%s)\n", "bare UPDATE, synchronous=FULL", Median(bareFull) * each,
                qPrintable(Rounds(bareFull, each)));
    std::printf("   %-58s %8.2f  (%s)\n", "bare UPDATE, synchronous=FULL, then a checkpoint",
                Median(bareFullCheckpoint) * each, qPrintable(Rounds(bareFullCheckpoint, each)));
    // Pairs the two runs of the same round before taking the median, so a slow round shifts both
    // sides of its ratio alike.
    std::printf("   ratio FULL / NORMAL (median of the rounds' ratios): %.1fx\n\n", [&] {
        std::vector<double> ratios;
        for (size_t i = 0; i < full.size(); ++i) {
            ratios.push_back(full[i] / normal[i]);
        }
        return Median(ratios);
    }());
}

// --- 2. A bulk import ----------------------------------------------------------------------

void BenchImport(const QString &workDir, const QString &basePath, const TGlobalManager &settings,
                 int imports, int oneByOne, int bytes, int books, int rounds) {
    std::vector<double> bulkSaves;
    std::vector<double> bulkFinish;
    std::vector<double> userEach;
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        // A fresh set of articles each round (seed 100 + round), shared by all three paths within
        // that round.
        const QList<TNewArticle> articles =
            NewArticles(imports, bytes, books, static_cast<quint32>(100 + round));
        {
            // Each path starts from a new copy of the base, so earlier inserts never make a later
            // run's file bigger.
            const QString path = CopyLibrary(basePath, workDir + QStringLiteral("/bulk"));
            TBlockServiceImpl service(path, settings);
            service.GetDirNames(); // the file is open, as in the running program
            TBulkWork bulk(service);
            // Only the saves are timed here. Finish is timed on its own, so its share of the bulk
            // total can be printed.
            bulkSaves.push_back(Seconds([&] {
                for (const TNewArticle &article : articles) {
                    TArticle header = article.Header;
                    service.SaveNewArticle(header, article.Lines);
                }
            }));
            bulkFinish.push_back(Seconds([&] { bulk.Finish(); }));
        }
        {
            const QString path = CopyLibrary(basePath, workDir + QStringLiteral("/user"));
            TBlockServiceImpl service(path, settings);
            service.GetDirNames();
            // Only the first oneByOne articles are stored this way. The time per article, with a
            // divisor of at least 1 so 0 cannot divide, is later multiplied by imports.
            const QList<TNewArticle> some = articles.mid(0, oneByOne);
            userEach.push_back(Seconds([&] {
                                   for (const TNewArticle &article : some) {
                                       TArticle header = article.Header;
                                       service.SaveNewArticle(header, article.Lines);
                                   }
                               }) /
                               qMax(1, static_cast<int>(some.size())));
        }
        {
            const QString path = CopyLibrary(basePath, workDir + QStringLiteral("/bare"));
            // The timed span includes opening the bare writer and its commit.
            bare.push_back(Seconds([&] {
                TBareWriter writer(path);
                for (const TNewArticle &article : articles) {
                    writer.Insert(article.Header, article.Text);
                }
                writer.Commit();
            }));
        }
    }
    // The sum of two medians, not the median of per-round sums.
    const double bulkTotal = Median(bulkSaves) + Median(bulkFinish);
    std::printf("2. Importing %d new articles of %d bytes (seconds a run; rounds in brackets)\n",
                imports, bytes);
    std::printf("   %-58s %8.2f  (%s)\n", "bulk work: the saves (NORMAL, no checkpoint)",
                Median(bulkSaves), qPrintable(Rounds(bulkSaves, 1)));
    std::printf("   %-58s %8.2f  (%s)\n", "bulk work: its final durability step (Finish)",
                Median(bulkFinish), qPrintable(Rounds(bulkFinish, 1)));
    std::printf("   %-58s %8.2f\n", "bulk work in all", bulkTotal);
    // For example, 5 ms each times 2000 imports prints 10 s; the bracketed list shows the
    // per-article milliseconds of each round.
    std::printf("   %-58s %8.2f  (%d stored, %s ms each)\n",
                "as user commands one by one (FULL + checkpoint), scaled",
                Median(userEach) * imports, oneByOne, qPrintable(Rounds(userEach, 1e3)));
    std::printf("   %-58s %8.2f  (%s)\n", "bare: one transaction, one prepared INSERT",
                Median(bare), qPrintable(Rounds(bare, 1)));
    // The percentage of the bulk total spent in Finish, then two speed ratios, both measured
    // against that bulk total.
    std::printf("   final step / bulk work in all: %.1f%%; bulk / bare: %.1fx; one by one / "
                "bulk: %.1fx\n\n",
                100.0 * Median(bulkFinish) / bulkTotal, bulkTotal / Median(bare),
                Median(userEach) * imports / bulkTotal);
}

// --- 3. Deleting ticked articles -----------------------------------------------------------

double DeleteBare(const QString &path, const QList<int> &ids, double *checkpoint) {
    // Each call opens its own connection; the opening is not inside the timed span.
    TPlainConnection connection(path);
    const double seconds = Seconds([&] {
        // IMMEDIATE takes the write lock at the start, so every DELETE runs inside this one
        // transaction.
        connection.Exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery remove(connection.Database());
        remove.prepare(QStringLiteral("DELETE FROM EARTICLE WHERE ID=?"));
        for (int id : ids) {
            remove.bindValue(0, id);
            if (!remove.exec()) {
                throw EDatabaseError(remove.lastError().text());
            }
        }
        // The statement is released before COMMIT, so no prepared statement is still open on the
        // connection as it commits.
        remove = QSqlQuery();
        connection.Exec(QStringLiteral("COMMIT"));
    });
    *checkpoint =
        Seconds([&] { connection.Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); });
    // Only the delete and commit are returned; the checkpoint's time goes out through the pointer.
    return seconds;
}

void BenchDelete(const QString &workDir, const QString &basePath, const TGlobalManager &settings,
                 int deletes, int rounds) {
    std::vector<double> service;
    std::vector<double> bare;
    std::vector<double> bareCheckpoint;
    int deleted = 0;
    for (int round = 0; round < rounds; ++round) {
        // Both copies are remade every round, since each round's deletes remove the ticked rows.
        const QString servicePath = CopyLibrary(basePath, workDir + QStringLiteral("/delete-a"));
        const QString barePath = CopyLibrary(basePath, workDir + QStringLiteral("/delete-b"));
        TBlockServiceImpl store(servicePath, settings);
        const std::unique_ptr<TBookList> books = store.GetArticles();
        const QList<TArticle *> ticked = TickedArticles(*books, deletes);
        // The count actually ticked, which may be fewer than deletes when the library is smaller.
        deleted = static_cast<int>(ticked.size());
        QList<int> ids;
        for (const TArticle *article : ticked) {
            ids.append(article->Id);
        }
        const auto runService = [&] {
            // ticked points into books, which lives until the end of this iteration, past both
            // timed runs.
            service.push_back(Seconds([&] { store.DeleteArticles(&ticked); }));
        };
        const auto runBare = [&] {
            double checkpoint = 0;
            bare.push_back(DeleteBare(barePath, ids, &checkpoint));
            bareCheckpoint.push_back(checkpoint);
        };
        // The order alternates between rounds, so neither side always runs first.
        if (round % 2 == 0) {
            runService();
            runBare();
        } else {
            runBare();
            runService();
        }
    }
    // One ratio per round, pairing the service and bare runs of that round.
    std::vector<double> ratios;
    for (size_t i = 0; i < service.size(); ++i) {
        ratios.push_back(service[i] / bare[i]);
    }
    std::printf("3. Deleting %d ticked articles (seconds; rounds in brackets)\n", deleted);
    std::printf("   %-58s %8.2f  (%s)\n", "DeleteArticles (one transaction, FULL, checkpoint)",
                Median(service), qPrintable(Rounds(service, 1)));
    std::printf("   %-58s %8.2f  (%s)\n", "bare: one transaction, one prepared DELETE per id",
                Median(bare), qPrintable(Rounds(bare, 1)));
    std::printf("   %-58s %8.2f  (%s)\n", "  and the bare connection's checkpoint after it",
                Median(bareCheckpoint), qPrintable(Rounds(bareCheckpoint, 1)));
    std::printf("   DeleteArticles / bare DELETE: %.2fx (median of the rounds' ratios %s; goal "
                "<= 2x)\n",
                Median(ratios), qPrintable(Rounds(ratios, 1)));
}

} // namespace

// Parses the options and builds a base library for sections 1 and 2, and another for section 3,
// each only when chosen. An EMxError from any section is printed to stderr with exit code 1.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("What durability costs the commands that write, and deleting many "
                       "ticked articles."));
    parser.addHelpOption();
    // Each numeric option takes a value named N with a default string. Values are read later with
    // toInt, so a value that is not a number becomes 0.
    const auto option = [&](const char *name, const char *help, const char *fallback) {
        QCommandLineOption made(QLatin1String(name), QLatin1String(help), QStringLiteral("N"),
                                QLatin1String(fallback));
        parser.addOption(made);
        return made;
    };
    const QCommandLineOption existing =
        option("existing", "Articles in the library of sections 1 and 2 (default 20000).", "20000");
    const QCommandLineOption saves =
        option("saves", "Saves per round and setting in section 1 (default 100).", "100");
    const QCommandLineOption imports =
        option("imports", "Articles of one bulk import in section 2 (default 2000).", "2000");
    const QCommandLineOption oneByOne =
        option("one-by-one", "Of those, stored as user commands (default 200).", "200");
    const QCommandLineOption deletes =
        option("deletes", "Ticked articles deleted in section 3 (default 100000).", "100000");
    const QCommandLineOption others = option(
        "others", "Articles left in the library of section 3 besides (default 20000).", "20000");
    const QCommandLineOption size =
        option("size", "Article size in GBK bytes (default 1024).", "1024");
    const QCommandLineOption rounds = option("rounds", "Rounds (default 3).", "3");
    const QCommandLineOption sections =
        option("sections", "Which sections to run, as digits (default 123).", "123");
    const QCommandLineOption work(
        QStringLiteral("work"),
        QStringLiteral("Folder for the libraries (default: a temporary folder, removed)."),
        QStringLiteral("DIR"));
    parser.addOption(work);
    parser.process(app);

    // The temporary folder is made either way, and it is removed when main returns.
    QTemporaryDir temporary;
    const QString workDir = parser.isSet(work) ? parser.value(work) : temporary.path();
    QDir().mkpath(workDir);
    // At least one round, so every Median and ratio has values; 0, negatives and non-numbers give
    // 1.
    const int roundCount = qMax(1, parser.value(rounds).toInt());
    const int articleBytes = parser.value(size).toInt();
    // A section runs when its digit appears anywhere in the string, so "31" runs sections 1 and 3,
    // always in the order 1, 2, 3.
    const QString chosen = parser.value(sections);

    try {
        TGlobalManager settings(workDir);
        TLibraryShape shape;
        shape.Books = 200;
        shape.ArticleBytes = articleBytes;
        if (chosen.contains(QLatin1Char('1')) || chosen.contains(QLatin1Char('2'))) {
            shape.Articles = parser.value(existing).toInt();
            const QString basePath = DatabasePath(workDir + QStringLiteral("/base"));
            // Removed first, so FillLibrary always builds the base from no file.
            QFile::remove(basePath);
            FillLibrary(basePath, shape, 1);
            std::printf("Library of sections 1 and 2: %d articles in %d books, %d bytes each\n\n",
                        shape.Articles, shape.Books, articleBytes);
            if (chosen.contains(QLatin1Char('1'))) {
                BenchSaves(workDir, basePath, settings, parser.value(saves).toInt(), roundCount);
            }
            if (chosen.contains(QLatin1Char('2'))) {
                BenchImport(workDir, basePath, settings, parser.value(imports).toInt(),
                            parser.value(oneByOne).toInt(), articleBytes, shape.Books, roundCount);
            }
        }
        if (chosen.contains(QLatin1Char('3'))) {
            // The library holds the articles to delete plus others. Whole books are ticked in tree
            // order, so the remaining books stay after the delete.
            shape.Articles = parser.value(deletes).toInt() + parser.value(others).toInt();
            const QString basePath = DatabasePath(workDir + QStringLiteral("/base-delete"));
            QFile::remove(basePath);
            FillLibrary(basePath, shape, 3);
            std::printf("Library of section 3: %d articles in %d books, %d bytes each, %.0f MB\n",
                        shape.Articles, shape.Books, articleBytes,
                        static_cast<double>(QFileInfo(basePath).size()) / 1e6);
            BenchDelete(workDir, basePath, settings, parser.value(deletes).toInt(), roundCount);
        }
    } catch (const EMxError &error) {
        std::fprintf(stderr, "mx_bench_commands: %s\n", error.what());
        return 1;
    }
    return 0;
}
