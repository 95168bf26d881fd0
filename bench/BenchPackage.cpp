// mx_bench_package: the package jobs against their bare parts, on a library of ARTICLES
// articles (default 10000) of SIZE bytes each (default 2048).
//  1. Export: PackageJobs::ExportPackage of every article (texts read from the library, the
//     document built, compressed in blocks, written beside the target and renamed, readme)
//     against zlib's compress2 at level 9 alone on the same document bytes.
//  2. Import: PackageJobs::TPackageImport of that package into an empty library against
//     inflating the same file plus a bare INSERT of the same rows, one transaction per row
//     (WAL, synchronous=NORMAL, checkpoint at the end, as the import runs).
//  3. Peak memory of the import above what the process held before it (VmHWM from
//     /proc/self/status), against the size of the inflated document.
// Each pair runs --repeat times (default 3) in this one process; the ratios of every round and
// their medians are printed.
#include "bench/BenchSupport.h"
#include "bench/LibraryGenerator.h"

#include "app/GlobalManager.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "packages/PackageReader.h"
#include "packages/PackageWriter.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"
#include "util/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double CpuNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The processor time of the last SecondsWithCpu() call: on a busy machine it moves far less than
// the wall clock (it leaves out waiting for the disk and for other processes).
double LastCpuSeconds = 0;

// Wall-clock seconds of the work; its processor time goes to LastCpuSeconds.
double SecondsWithCpu(const std::function<void()> &work) {
    // The timer starts after the first CPU reading, so the wall figure leaves out the
    // clock_gettime call itself.
    QElapsedTimer timer;
    const double cpuStart = CpuNow();
    timer.start();
    work();
    // Overwritten on each call, so the caller must read it before the next SecondsWithCpu. The
    // import's processor ratio reads it just after the bare run for that reason.
    LastCpuSeconds = CpuNow() - cpuStart;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// A true median: an odd count takes the middle element, an even count averages the two middle
// ones, so {1,2,3,4} gives 2.5. Every list here holds at least one entry, since repeat is at least
// 1.
double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 == 1 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Notes when each stage of a job starts and when it made its last step, for the breakdown.
class TStageClock : public IPackageProgress {
public:
    // Times are seconds since Start(). LastStep stays equal to Start when a stage never reports a
    // position.
    struct TStage {
        double Start = 0;
        double LastStep = 0;
    };
    // One entry per SetRange call, in the order the job reports them.
    QList<TStage> Stages;

    void Start() { FClock.start(); }
    // Each SetRange opens a new stage. Positions reported before the first range are ignored.
    void SetRange(int) override { Stages.append({Now(), Now()}); }
    void SetPosition(int) override {
        if (!Stages.isEmpty()) {
            Stages.last().LastStep = Now();
        }
    }
    void SetLabel(const QString &) override {}
    void LetMessagesThrough() override {}

    // "name a-b s" for each stage, the times counted from the start of the job.
    QString Breakdown(const QStringList &names) const {
        QStringList parts;
        for (int i = 0; i < Stages.size(); ++i) {
            parts << QStringLiteral("%1 %2-%3 s")
                         .arg(names.value(i, QStringLiteral("stage")))
                         .arg(Stages.at(i).Start, 0, 'f', 2)
                         .arg(Stages.at(i).LastStep, 0, 'f', 2);
        }
        return parts.join(QStringLiteral(", "));
    }

private:
    // Meaningful only after Start(); main calls it just before each job.
    double Now() const { return static_cast<double>(FClock.nsecsElapsed()) / 1e9; }
    QElapsedTimer FClock;
};

QByteArray ReadFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMxError(file.errorString());
    }
    return file.readAll();
}

// compressBound gives the largest output compress2 can need. compress2 writes the real length back
// into size, and the resize trims the buffer to it.
QByteArray CompressAlone(const QByteArray &document) {
    uLongf size = compressBound(static_cast<uLong>(document.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(document.constData()),
                  static_cast<uLong>(document.size()), 9) != Z_OK) {
        throw EMxError(QStringLiteral("compress2 failed"));
    }
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Inflates a whole zlib stream in blocks of the package reader's size.
QByteArray InflateAlone(const QByteArray &file) {
    z_stream stream{};
    // inflateInit expects the zlib format that compress2 produces.
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData()));
    stream.avail_in = static_cast<uInt>(file.size());
    QByteArray out;
    char buffer[16534];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw EMxError(QStringLiteral("inflate failed"));
    }
    return out;
}

// The bare yardstick of the import: one prepared INSERT, each row in its own transaction,
// with the journal settings the import works under.
void InsertRowByRow(const QString &databasePath, const QList<std::pair<TArticle, QString>> &rows) {
    // The inner block makes sure db and both queries are destroyed before removeDatabase. Qt warns
    // about, and keeps, a connection that is still in use when it is removed.
    const QString name = QStringLiteral("mx-bench-package-bare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        if (!db.open()) {
            throw EDatabaseError(db.lastError().text());
        }
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral(
                "INSERT INTO EARTICLE "
                "(LANG,EDITION_NAME,GRADE,TYPE,TITLE,AUTHOR,DIR,WORD_COUNT,USE_RATE,[TEXT]) "
                "VALUES (?,?,?,?,?,?,?,?,?,?)"))) {
            throw EDatabaseError(insert.lastError().text());
        }
        for (const auto &[header, text] : rows) {
            // Each row is its own transaction with its own commit, matching the import's per-row
            // writes, not a single batch.
            db.transaction();
            insert.bindValue(0, header.Lang);
            insert.bindValue(1, header.EditionName);
            insert.bindValue(2, header.Grade);
            insert.bindValue(3, header.Type);
            insert.bindValue(4, header.Title);
            insert.bindValue(5, header.Author);
            insert.bindValue(6, header.Dir);
            insert.bindValue(7, header.WordCount);
            insert.bindValue(8, header.UseRate);
            insert.bindValue(9, text);
            // A failed exec or commit throws with the insert's error text.
            if (!insert.exec() || !db.commit()) {
                throw EDatabaseError(insert.lastError().text());
            }
        }
        insert.finish();
        // The checkpoint is part of the timed work, as it is for the import.
        query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Deletes the folder first, so each round starts from an empty library.
QString EmptyLibrary(const QString &folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    CreateDatabaseIfMissing(DatabasePath(folder));
    return folder;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Benchmarks the package export and import against zlib and bare SQLite."));
    parser.addHelpOption();
    const QCommandLineOption articlesOption(QStringLiteral("articles"),
                                            QStringLiteral("Articles (default 10000)."),
                                            QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Bytes per article (default 2048)."),
                                        QStringLiteral("BYTES"), QStringLiteral("2048"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                          QStringLiteral("Rounds of each pair (default 3)."),
                                          QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({articlesOption, sizeOption, repeatOption});
    parser.process(app);
    // Clamped to at least 1 so the ratio lists, and so the medians, are never empty.
    const int repeat = std::max(1, parser.value(repeatOption).toInt());

    QTemporaryDir work;
    try {
        TLibraryShape shape;
        shape.Articles = parser.value(articlesOption).toInt();
        shape.ArticleBytes = parser.value(sizeOption).toInt();
        const QString sourceDir = work.filePath(QStringLiteral("source"));
        QDir().mkpath(sourceDir);
        // Builds the library from shape; shape.Books keeps its default and is only printed.
        FillLibrary(DatabasePath(sourceDir), shape);
        TGlobalManager sourceSettings(sourceDir);
        TBlockServiceImpl source(DatabasePath(sourceDir), sourceSettings);
        const std::unique_ptr<TBookList> books = source.GetArticles();
        QList<TArticle *> articles;
        for (const auto &book : *books) {
            for (const auto &entry : book.Item->Articles) {
                articles.append(entry.Item.get());
            }
        }
        const QString package = work.filePath(QStringLiteral("bench.eap"));
        TSilentProgress silent;

        // The document as the export builds it, for the yardstick; and the rows the import
        // will store, for the bare insert.
        QStringList readme;
        // Built once, outside the rounds. It is the input of the compress2 yardstick and the
        // reference the export's file is checked against.
        const QByteArray document =
            PackageWriter::BuildPackageDocument(source, articles, silent, readme);
        QList<std::pair<TArticle, QString>> rows;
        rows.reserve(articles.size());
        for (const TArticle *article : articles) {
            // The text the bare insert stores: the article's lines joined by '\n', with a final
            // "\r\n".
            rows.append({*article, source.GetArticleText(article->Id).Lines().join(u'\n') +
                                       QStringLiteral("\r\n")});
        }
        std::printf("Library: %lld articles of about %d bytes in %d books; document %.1f MB\n\n",
                    static_cast<long long>(articles.size()), shape.ArticleBytes, shape.Books,
                    static_cast<double>(document.size()) / 1e6);

        QList<double> exportRatios;
        QList<double> importRatios;
        QList<double> memoryRatios;
        QList<double> exportCpuRatios;
        QList<double> importCpuRatios;
        for (int round = 1; round <= repeat; ++round) {
            // 1. Export.
            TStageClock exportStages;
            exportStages.Start();
            const double exportSeconds = SecondsWithCpu(
                [&] { PackageJobs::ExportPackage(source, articles, package, exportStages); });
            const double exportCpu = LastCpuSeconds;
            QByteArray alone;
            const double zlibSeconds = SecondsWithCpu([&] { alone = CompressAlone(document); });
            const double zlibCpu = LastCpuSeconds;
            // The processor ratio is taken before the check below. A failed check still throws
            // before anything is printed.
            exportCpuRatios << exportCpu / zlibCpu;
            const QByteArray file = ReadFile(package);
            // Passes only when the package inflates back to the document and is byte for byte the
            // level-9 compress2 output of it. The ratio is then a like-for-like comparison of the
            // same output.
            if (InflateAlone(file) != document || alone != file) {
                throw EMxError(QStringLiteral("the export wrote another document"));
            }
            exportRatios << exportSeconds / zlibSeconds;
            std::printf("round %d\n  export %.3f s, compress2 level 9 alone %.3f s: %.2fx "
                        "(goal <= 1.2x); package %.1f MB\n",
                        round, exportSeconds, zlibSeconds, exportRatios.last(),
                        static_cast<double>(file.size()) / 1e6);
            std::printf("    processor time %.3f s against %.3f s: %.2fx\n", exportCpu, zlibCpu,
                        exportCpuRatios.last());
            std::printf("    %s\n",
                        qPrintable(exportStages.Breakdown(
                            {QStringLiteral("document"), QStringLiteral("compression")})));
            // Only reads every article's text, discarding the results, to show how much of the
            // export's time reading takes.
            const double textSeconds = SecondsWithCpu([&] {
                for (const TArticle *article : articles) {
                    source.GetArticleText(article->Id);
                }
            });
            std::printf("    of the document: GetArticleText of every article alone %.2f s\n",
                        textSeconds);

            // 2 and 3. Import, with its memory peak.
            const QString importDir = EmptyLibrary(work.filePath(QStringLiteral("import")));
            long before = 0;
            long peak = 0;
            bool peakReset = false;
            int stored = 0;
            TStageClock importStages;
            double importSeconds = 0;
            double importCpu = 0;
            {
                TGlobalManager settings(importDir);
                TBlockServiceImpl service(DatabasePath(importDir), settings);
                PackageJobs::TPackageImport import(service, package);
                // When the reset fails, VmHWM may still hold an earlier, higher peak, and the
                // printout flags the figure as too high.
                peakReset = ResetPeak();
                before = StatusKb("VmRSS");
                importStages.Start();
                importSeconds = SecondsWithCpu([&] { import.Run(importStages); });
                importCpu = LastCpuSeconds;
                // Read right after the run, while the service and the import still exist.
                peak = StatusKb("VmHWM");
                stored = import.StoredCount();
            }
            const QString bareDir = EmptyLibrary(work.filePath(QStringLiteral("bare")));
            // The bare side also reads and inflates the package, so both sides start from the same
            // file. The inflated bytes are discarded and the stored rows come from rows.
            const double bareSeconds = SecondsWithCpu([&] {
                const QByteArray inflated = InflateAlone(ReadFile(package));
                InsertRowByRow(DatabasePath(bareDir), rows);
            });
            importRatios << importSeconds / bareSeconds;
            // LastCpuSeconds here is the processor time of the bare run just above.
            importCpuRatios << importCpu / LastCpuSeconds;
            // VmHWM and VmRSS are in kB, so ×1024 gives bytes. For example, 300000 − 200000 kB is
            // 102400000 bytes, which is then divided by the document size.
            const double growth = static_cast<double>(peak - before) * 1024.0;
            memoryRatios << growth / static_cast<double>(document.size());
            std::printf("  import %.3f s (%d stored), inflate + bare INSERT row by row %.3f s: "
                        "%.2fx (goal <= 2x)\n",
                        importSeconds, stored, bareSeconds, importRatios.last());
            std::printf("    processor time %.3f s against %.3f s: %.2fx\n", importCpu,
                        LastCpuSeconds, importCpuRatios.last());
            // ReadDocument with a callback that does nothing: the cost of parsing the document
            // without storing any article.
            const double parseSeconds = SecondsWithCpu([&] {
                PackageReader::ReadDocument(
                    document, [](TArticle &, const TLineList &) {}, silent);
            });
            std::printf("    of the import: the document read without storing %.2f s (processor "
                        "%.2f s)\n",
                        parseSeconds, LastCpuSeconds);
            // The names assume two ranges from the import, the first for inflating and the second
            // for the records.
            std::printf("    %s\n", qPrintable(importStages.Breakdown(
                                        {QStringLiteral("inflate"), QStringLiteral("records")})));
            std::printf("  import memory: peak %.1f MB above %.1f MB before it%s, document "
                        "%.1f MB: %.2fx (goal <= 3x)\n",
                        growth / 1e6, static_cast<double>(before) / 1024.0,
                        peakReset ? "" : " (peak could not be reset: figure too high)",
                        static_cast<double>(document.size()) / 1e6, memoryRatios.last());
        }
        // Medians over the rounds of the wall-time ratios and of the memory ratio.
        std::printf("\nmedian of %d: export %.2fx, import %.2fx, import memory %.2fx\n", repeat,
                    Median(exportRatios), Median(importRatios), Median(memoryRatios));
        std::printf("median of %d in processor time: export %.2fx, import %.2fx\n", repeat,
                    Median(exportCpuRatios), Median(importCpuRatios));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mx_bench_package: %s\n", error.what());
        return 1;
    }
    return 0;
}
