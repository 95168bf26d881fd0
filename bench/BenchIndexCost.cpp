// mx_bench_index_cost [--existing N] [--articles N] [--rounds N] [--saves N] [--step N]: what
// the search index costs the work that stores articles, on a library of EXISTING articles of
// real prose (default 20000, about 2 KB each) that holds its index, against a copy of the same
// library without it. Each round, in this one process, with the index and then without:
//  1. the batch import's path: ARTICLES new articles (default 10000) stored by SaveLongArticle
//     inside one bulk work; the time of its end is shown apart;
//  2. the catch-up that follows it, as the window runs it when idle: IndexPendingArticles(STEP)
//     (default 100) until none is left; its total and its slowest step;
//  3. the package import: a package of the same articles through PackageJobs::TPackageImport;
//  4. single user saves (SaveNewArticle, median and worst of SAVES).
// The ratios of every round and their medians are printed.
#include "bench/BenchSupport.h"
#include "bench/LibraryGenerator.h"

#include "app/GlobalManager.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// The length of each excerpt TProseArticles cuts. The prose pool must be longer than this for the
// random start to have room.
constexpr int ArticleChars = 700; // about 2 KB of UTF-8 Chinese

// Wall-clock and processor seconds of some work: on this shared machine the processor time
// moves far less than the wall clock (it leaves out waiting for the disk and for others).
struct TTime {
    double Wall = 0;
    double Cpu = 0;
};

// CLOCK_PROCESS_CPUTIME_ID sums every thread of the process, so work done on helper threads counts
// too.
double CpuNow() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Reads the processor clock around Seconds(work), which gives the wall time of the same run.
TTime Timed(const std::function<void()> &work) {
    const double cpu = CpuNow();
    const double wall = Seconds(work);
    return {wall, CpuNow() - cpu};
}

// Sorts a copy, not the caller's list, and returns the upper middle element for an even count:
// {1,2,3,4} gives 3. An empty list gives 0.
double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Articles of real prose cut at random places, the same for every seed.
class TProseArticles {
public:
    // Holds the pool by reference, so the pool must outlive this object; main's pool does. The
    // same seed yields the same sequence of excerpts.
    TProseArticles(const QString &pool, quint32 seed) : FPool(pool), FRandom(seed) {}
    QString Next() {
        // The start is drawn from [0, pool size − 700), so every excerpt is a full 700 characters.
        // For example, a pool of 10000 characters gives starts 0 to 9299.
        return FPool.mid(int(FRandom.bounded(int(FPool.size() - ArticleChars))), ArticleChars);
    }

private:
    const QString &FPool;
    QRandomGenerator FRandom;
};

// Writes count articles straight through TBareWriter with a single Commit at the end. Book names
// group 1000 articles each: article 2500 goes to bookPrefix + "2". Each title is the first 12
// characters of the text, with whitespace simplified.
void WriteLibrary(const QString &path, const QString &pool, int count, quint32 seed,
                  const QString &bookPrefix) {
    TProseArticles texts(pool, seed);
    TBareWriter writer(path);
    for (int i = 0; i < count; ++i) {
        const QString text = texts.Next();
        const QString dir = bookPrefix + QString::number(i / 1000);
        writer.Insert(TLibraryGenerator::MakeHeader(dir, text.left(12).simplified(), {text}), text);
    }
    writer.Commit();
}

// Removes the three SEARCH_STALE triggers and the SEARCH_INDEX and SEARCH_META tables. VACUUM then
// rewrites the file so the copy does not keep the freed pages.
void DropIndex(const QString &path) {
    TPlainConnection plain(path);
    for (const char *drop : {"DROP TRIGGER SEARCH_STALE_INSERT", "DROP TRIGGER SEARCH_STALE_DELETE",
                             "DROP TRIGGER SEARCH_STALE_UPDATE", "DROP TABLE SEARCH_INDEX",
                             "DROP TABLE SEARCH_META"}) {
        plain.Exec(QLatin1String(drop));
    }
    plain.Exec(QStringLiteral("VACUUM"));
}

// One measurement on one library. Bulk includes BulkEnd; the catch-up step lists hold one entry
// per step, in milliseconds.
struct TRun {
    TTime Bulk;
    TTime BulkEnd;
    TTime CatchUp;
    QList<double> CatchUpStepMs;
    QList<double> CatchUpStepCpuMs;
    TTime Package;
    double SaveFirst = 0;
    double SaveMedian = 0;
    double SaveWorst = 0;
};

// Each call copies the base library twice into fresh temporary folders. One copy takes the bulk,
// the catch-up and the saves; the other takes the package import. Nothing one round stores is
// therefore seen by the next round or by the other library.
TRun MeasureOn(const QString &basePath, const QString &pool, const QString &package, int articles,
               int saves, int step) {
    TRun run;
    QTemporaryDir bulkDir;
    const QString bulkPath = CopyLibrary(basePath, bulkDir.path());
    {
        TGlobalManager settings(bulkDir.path());
        TBlockServiceImpl service(bulkPath, settings);
        // Seed 11 is the seed the package source was written with, so the bulk stores the same
        // texts the package holds.
        TProseArticles texts(pool, 11);
        run.Bulk = Timed([&] {
            TBulkWork bulk(service);
            for (int i = 0; i < articles; ++i) {
                const QString text = texts.Next();
                TArticle article = TLibraryGenerator::MakeHeader(
                    QStringLiteral("导入"), QStringLiteral("导入%1").arg(i), {text});
                service.SaveLongArticle(article, TLineList::FromStoredText(text));
            }
            // Finish is timed inside the bulk's own timing so its share can be printed apart. It
            // is not added twice: Bulk already covers it.
            run.BulkEnd = Timed([&] { bulk.Finish(); });
        });
        run.CatchUp = Timed([&] {
            // A first call with 0 decides whether any step runs at all. After that, each step of
            // STEP articles is timed alone until a call returns 0.
            for (bool more = service.IndexPendingArticles(0) > 0; more;) {
                const TTime time = Timed([&] { more = service.IndexPendingArticles(step) > 0; });
                run.CatchUpStepMs.append(1000.0 * time.Wall);
                run.CatchUpStepCpuMs.append(1000.0 * time.Cpu);
            }
        });
        // Saves come after the catch-up on the same service and continue the same excerpt
        // sequence, so their texts follow the bulk's.
        QList<double> saveMs;
        for (int i = 0; i < saves; ++i) {
            const QString text = texts.Next();
            TArticle article = TLibraryGenerator::MakeHeader(
                QStringLiteral("保存"), QStringLiteral("保存%1").arg(i), {text});
            saveMs.append(1000.0 * Seconds([&] {
                              service.SaveNewArticle(article, TLineList::FromStoredText(text));
                          }));
        }
        // The first save is kept apart from the median and the worst.
        run.SaveFirst = saveMs.isEmpty() ? 0 : saveMs.first();
        run.SaveMedian = Median(saveMs);
        run.SaveWorst = saveMs.isEmpty() ? 0 : *std::max_element(saveMs.begin(), saveMs.end());
    }
    // The package import gets its own fresh copy of the base, without the bulk's articles.
    QTemporaryDir packageDir;
    const QString packagePath = CopyLibrary(basePath, packageDir.path());
    {
        TGlobalManager settings(packageDir.path());
        TBlockServiceImpl service(packagePath, settings);
        PackageJobs::TPackageImport import(service, package);
        TSilentProgress silent;
        run.Package = Timed([&] { import.Run(silent); });
    }
    return run;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures what the search index costs bulk stores and single saves."));
    parser.addHelpOption();
    const QCommandLineOption existingOption(
        QStringLiteral("existing"), QStringLiteral("Articles already in the library (20000)."),
        QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption articlesOption(QStringLiteral("articles"),
                                            QStringLiteral("Articles stored in bulk (10000)."),
                                            QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Rounds of each pair (3)."),
                                          QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption savesOption(QStringLiteral("saves"),
                                         QStringLiteral("Single saves each round (20)."),
                                         QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption stepOption(QStringLiteral("step"),
                                        QStringLiteral("Articles of each catch-up step (100)."),
                                        QStringLiteral("N"), QStringLiteral("100"));
    parser.addOptions({existingOption, articlesOption, roundsOption, savesOption, stepOption});
    parser.process(app);
    const int existing = parser.value(existingOption).toInt();
    const int articles = parser.value(articlesOption).toInt();
    // Clamped to at least 1 so every figure has a round behind it and the medians are not empty.
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const int saves = parser.value(savesOption).toInt();
    // Also clamped to at least 1, so each catch-up step asks for at least one article.
    const int step = std::max(1, parser.value(stepOption).toInt());

    try {
        const QString pool = RealChineseProse();
        QTemporaryDir work;

        // The library with its index, and a copy without it.
        const QString withDir = work.filePath(QStringLiteral("with"));
        const QString withPath = DatabasePath(withDir);
        CreateDatabaseIfMissing(withPath);
        // Seed 7 for the existing articles, unlike the seed 11 of the bulk, so the new texts are
        // drawn in another order.
        WriteLibrary(withPath, pool, existing, 7, QStringLiteral("书目"));
        {
            TGlobalManager settings(withDir);
            TBlockServiceImpl service(withPath, settings);
            // The index is built only on the "with" library, before it is copied.
            const double build = Seconds([&] { service.BuildSearchIndex({}); });
            std::printf("library: %d articles of real prose, index built in %.1f s\n", existing,
                        build);
        }
        // Copied after the build and then stripped, so both libraries hold the same articles and
        // differ only in the index.
        const QString withoutPath = CopyLibrary(withPath, work.filePath(QStringLiteral("without")));
        DropIndex(withoutPath);

        // The package: the articles the bulk stores, exported from a library of their own.
        const QString sourceDir = work.filePath(QStringLiteral("source"));
        CreateDatabaseIfMissing(DatabasePath(sourceDir));
        WriteLibrary(DatabasePath(sourceDir), pool, articles, 11, QStringLiteral("包"));
        const QString package = work.filePath(QStringLiteral("bench.eap"));
        {
            TGlobalManager settings(sourceDir);
            TBlockServiceImpl source(DatabasePath(sourceDir), settings);
            // The list holds raw pointers into books, which must stay alive until ExportPackage
            // returns; both live in this block.
            const std::unique_ptr<TBookList> books = source.GetArticles();
            QList<TArticle *> list;
            for (const auto &book : *books) {
                for (const auto &entry : book.Item->Articles) {
                    list.append(entry.Item.get());
                }
            }
            TSilentProgress silent;
            PackageJobs::ExportPackage(source, list, package, silent);
        }

        QList<double> bulkRatios;
        QList<double> bulkCpuRatios;
        QList<double> packageRatios;
        QList<double> packageCpuRatios;
        for (int round = 1; round <= rounds; ++round) {
            // Each round measures with, then without, back to back, so slow phases of a shared
            // machine fall on both sides. A ratio above 1 is the cost of the index.
            const TRun with = MeasureOn(withPath, pool, package, articles, saves, step);
            const TRun without = MeasureOn(withoutPath, pool, package, articles, saves, step);
            bulkRatios << with.Bulk.Wall / without.Bulk.Wall;
            bulkCpuRatios << with.Bulk.Cpu / without.Bulk.Cpu;
            packageRatios << with.Package.Wall / without.Package.Wall;
            packageCpuRatios << with.Package.Cpu / without.Package.Cpu;
            std::printf("round %d (wall seconds, processor seconds in brackets)\n", round);
            std::printf("  bulk of %d: with the index %.2f (%.2f), of which its end %.2f (%.2f); "
                        "without %.2f (%.2f): %.2fx (%.2fx)\n",
                        articles, with.Bulk.Wall, with.Bulk.Cpu, with.BulkEnd.Wall,
                        with.BulkEnd.Cpu, without.Bulk.Wall, without.Bulk.Cpu, bulkRatios.last(),
                        bulkCpuRatios.last());
            const QList<double> &steps = with.CatchUpStepMs;
            // When the catch-up had no steps, this is end(): the printed times fall back to 0 and
            // the step number to 1. Step numbers count from 1.
            const auto slowest = std::max_element(steps.begin(), steps.end());
            std::printf(
                "  catch-up after it: %.2f (%.2f) in %d steps of %d: median %.1f ms, "
                "slowest %.1f ms (step %d; processor %.1f ms, the slowest %.1f)\n",
                with.CatchUp.Wall, with.CatchUp.Cpu, int(steps.size()), step, Median(steps),
                slowest == steps.end() ? 0.0 : *slowest, int(slowest - steps.begin()) + 1,
                slowest == steps.end() ? 0.0 : with.CatchUpStepCpuMs.at(slowest - steps.begin()),
                with.CatchUpStepCpuMs.isEmpty() ? 0.0
                                                : *std::max_element(with.CatchUpStepCpuMs.begin(),
                                                                    with.CatchUpStepCpuMs.end()));
            std::printf("  package import: with %.2f (%.2f), without %.2f (%.2f): %.2fx (%.2fx)\n",
                        with.Package.Wall, with.Package.Cpu, without.Package.Wall,
                        without.Package.Cpu, packageRatios.last(), packageCpuRatios.last());
            std::printf("  one save: with %.1f ms median (worst %.1f, first after the bulk %.1f), "
                        "without %.1f ms (worst %.1f, first %.1f)\n",
                        with.SaveMedian, with.SaveWorst, with.SaveFirst, without.SaveMedian,
                        without.SaveWorst, without.SaveFirst);
            // Flushes so each round shows up as it finishes, even when the output goes to a pipe.
            std::fflush(stdout);
        }
        // Medians over the rounds dampen single slow rounds.
        std::printf("\nmedian of %d: bulk %.2fx (processor %.2fx), package import %.2fx "
                    "(processor %.2fx); goal <= 1.3x\n",
                    rounds, Median(bulkRatios), Median(bulkCpuRatios), Median(packageRatios),
                    Median(packageCpuRatios));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mx_bench_index_cost: %s\n", error.what());
        return 1;
    }
    return 0;
}
