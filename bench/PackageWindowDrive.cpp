// mx_package_window_drive: shows the export or import window at work on a synthetic library,
// long enough to be watched or captured on screen.
//
//   mx_package_window_drive export|import|damaged [--articles N] [--slow-ms MS]
//                           [--close-box-after SECONDS]
//
// export: packs N articles (default 2000) with TZipBuildForm; each text read waits MS
// milliseconds (default 2). import: unpacks such a package with TZipBreakForm into an empty
// library; each article stored waits MS milliseconds. damaged: imports a package whose second
// record lacks an element, so that the error box shows; it is closed after the given seconds
// (default 4). The window's result and the time it took are printed at the end. The themes
// come from the build's application folder.
#include "bench/LibraryGenerator.h"

#include "app/GlobalManager.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "packages/ZipBreakForm.h"
#include "packages/ZipBuildForm.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <zlib.h>

#include <cstdio>

namespace {

// The article service of a library, slowed down where the windows spend their time.
class TSlowService : public IBlockService {
public:
    // Every call is passed straight to FInner; only GetArticleText and SaveNewArticle sleep FDelay
    // milliseconds first, which slows the export window's text reads and the import window's
    // stores while leaving the rest of the library untouched.
    TSlowService(IBlockServicePtr inner, int delayMs) : FInner(std::move(inner)), FDelay(delayMs) {}

    QStringList GetDirNames() override { return FInner->GetDirNames(); }
    std::unique_ptr<TBookList> GetArticles() override { return FInner->GetArticles(); }
    QList<TArticle *> AddArticlesAfter(int lastId, TBookList &books) override {
        return FInner->AddArticlesAfter(lastId, books);
    }
    QSet<int> GetArticleIds() override { return FInner->GetArticleIds(); }
    TLineList GetArticleText(int id) override {
        // Each text read costs at least FDelay ms, so exporting 2000 articles at the default 2 ms
        // adds at least 4 s to the window's run.
        QThread::msleep(static_cast<unsigned long>(FDelay));
        return FInner->GetArticleText(id);
    }
    void IncreaseUseRate(int id) override { FInner->IncreaseUseRate(id); }
    void SaveNewArticle(TArticle &article, const TLineList &lines) override {
        // Only new articles are slowed; SaveLongArticle and UpdateArticle pass through at full
        // speed.
        QThread::msleep(static_cast<unsigned long>(FDelay));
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
    bool IsReadOnly() const override { return FInner->IsReadOnly(); }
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
    int FDelay;
};

// Builds an application folder the windows can start from: a themes subfolder filled with every
// file of the build's themes folder, and an empty library database.
QString AppFolder(const QString &folder) {
    QDir().mkpath(folder + QStringLiteral("/themes"));
    const QDir themes(QStringLiteral(MX_BENCH_DIST_DIR "/themes"));
    for (const QString &name : themes.entryList(QDir::Files)) {
        // QFile::copy does not overwrite an existing file, so a theme already in the folder is
        // kept as it is.
        QFile::copy(themes.filePath(name), folder + QStringLiteral("/themes/") + name);
    }
    CreateDatabaseIfMissing(DatabasePath(folder));
    return folder;
}

// The pointers belong to the article entries inside books, so the returned list stays valid only
// while that book list lives.
QList<TArticle *> AllArticles(const TBookList &books) {
    QList<TArticle *> articles;
    for (const auto &book : books) {
        for (const auto &entry : book.Item->Articles) {
            articles.append(entry.Item.get());
        }
    }
    return articles;
}

QByteArray Inflated(const QByteArray &file) {
    // The buffer assumes the document is at most 20 times the compressed size plus 1024 bytes; a
    // 10,000-byte package gets a 201,024-byte buffer.
    QByteArray out(static_cast<qsizetype>(file.size()) * 20 + 1024, '\0');
    uLongf size = static_cast<uLongf>(out.size());
    // The package is read as a single zlib stream; on return size holds the bytes actually
    // written, and the array is cut to that length.
    uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
               reinterpret_cast<const Bytef *>(file.constData()), static_cast<uLong>(file.size()));
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray Compressed(const QByteArray &document) {
    // compressBound gives the largest output compress2 can produce, so the buffer is big enough;
    // level 9 is zlib's strongest compression.
    uLongf size = compressBound(static_cast<uLong>(document.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(document.constData()),
              static_cast<uLong>(document.size()), 9);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// The package without the Word_Count element of its second record.
void Damage(const QString &package) {
    QFile file(package);
    file.open(QIODevice::ReadOnly);
    QByteArray document = Inflated(file.readAll());
    file.close();
    // The second search starts one byte past the first match, so it finds the next record's
    // element and not the same one again.
    const qsizetype first = document.indexOf("<Word_Count>");
    const qsizetype second = document.indexOf("<Word_Count>", first + 1);
    const QByteArray end = "</Word_Count>";
    // Removes from the second opening tag through the end of its closing tag; with the tag at 500
    // and "</Word_Count>" at 520, 520 + 13 - 500 = 33 bytes go.
    document.remove(second, document.indexOf(end, second) + end.size() - second);
    // Opening WriteOnly truncates the file, so the recompressed document replaces the old package
    // entirely.
    file.open(QIODevice::WriteOnly);
    file.write(Compressed(document));
}

// Closes the error box some time after it came up.
void CloseErrorBoxAfter(int seconds) {
    // The timer is parented to the application, and the elapsed timer lives on the heap so that it
    // survives this call; both are captured by the polling lambda.
    auto *watch = new QTimer(qApp);
    auto *shownFor = new QElapsedTimer;
    QObject::connect(watch, &QTimer::timeout, [=] {
        QWidget *box = QApplication::activeModalWidget();
        // Only a modal widget whose object name is ErrorDialog counts; any other dialog is left
        // open.
        if (box == nullptr || box->objectName() != QStringLiteral("ErrorDialog")) {
            return;
        }
        // The first tick that sees the box starts the count, and a later tick closes it; at 200 ms
        // polling and 4 seconds, the box closes roughly 4.0 to 4.4 s after it appeared.
        if (!shownFor->isValid()) {
            shownFor->start();
        } else if (shownFor->elapsed() >= seconds * 1000) {
            box->close();
        }
    });
    watch->start(200);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("job"),
                                 QStringLiteral("export, import or damaged"));
    const QCommandLineOption articlesOption(QStringLiteral("articles"),
                                            QStringLiteral("Articles (default 2000)."),
                                            QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption slowOption(QStringLiteral("slow-ms"),
                                        QStringLiteral("Wait per article (default 2)."),
                                        QStringLiteral("MS"), QStringLiteral("2"));
    const QCommandLineOption closeOption(QStringLiteral("close-box-after"),
                                         QStringLiteral("Seconds the error box stays (default 4)."),
                                         QStringLiteral("SECONDS"), QStringLiteral("4"));
    parser.addOptions({articlesOption, slowOption, closeOption});
    parser.process(app);
    const QString job = parser.positionalArguments().value(0);
    if (job != QStringLiteral("export") && job != QStringLiteral("import") &&
        job != QStringLiteral("damaged")) {
        // showHelp prints the usage and ends the program with exit code 2, so nothing below runs
        // for an unknown job.
        parser.showHelp(2);
    }

    QTemporaryDir work;
    TLibraryShape shape;
    // The damaged job always uses 3 articles, whatever --articles says.
    shape.Articles = job == QStringLiteral("damaged") ? 3 : parser.value(articlesOption).toInt();
    // Keeps the book count between 1 and the article count; for example 3 articles and 10 books
    // gives 3 books, and 0 articles gives 1 book.
    shape.Books = std::max(1, std::min(shape.Books, shape.Articles));
    const QString sourceDir = AppFolder(work.filePath(QStringLiteral("source")));
    FillLibrary(DatabasePath(sourceDir), shape);
    TGlobalManager sourceSettings(sourceDir);
    auto source = std::make_shared<TBlockServiceImpl>(DatabasePath(sourceDir), sourceSettings);
    // This list must outlive the forms and the export below, because AllArticles hands them raw
    // pointers into it.
    const std::unique_ptr<TBookList> books = source->GetArticles();
    const QString package = work.filePath(QStringLiteral("批.eap"));
    const int delay = parser.value(slowOption).toInt();

    QElapsedTimer clock;
    int result = 0;
    if (job == QStringLiteral("export")) {
        TZipBuildForm form(sourceSettings);
        form.SetService(std::make_shared<TSlowService>(source, delay));
        form.SetArticleList(AllArticles(*books));
        form.SetFileName(package);
        // The clock starts right before exec, so the printed time covers only the window's run and
        // not the building of the library.
        clock.start();
        result = form.exec();
    } else {
        TSilentProgress silent;
        // Import and damaged first pack the library directly, without a window and without the
        // slowdown, so that only the unpacking is watched.
        PackageJobs::ExportPackage(*source, AllArticles(*books), package, silent);
        if (job == QStringLiteral("damaged")) {
            Damage(package);
            // The polling starts before exec, so it is already running when the error box comes up
            // inside the window's modal loop.
            CloseErrorBoxAfter(parser.value(closeOption).toInt());
        }
        // The target is a fresh, separate library, so every article in the package arrives as new.
        const QString targetDir = AppFolder(work.filePath(QStringLiteral("target")));
        TGlobalManager settings(targetDir);
        auto target = std::make_shared<TBlockServiceImpl>(DatabasePath(targetDir), settings);
        TZipBreakForm form(settings);
        form.SetService(std::make_shared<TSlowService>(target, delay));
        form.SetFileName(package);
        clock.start();
        result = form.exec();
        std::printf("stored %d\n", form.StoredCount());
    }
    // The process exits with 0 in every case; the window's outcome appears only in this printed
    // line.
    std::printf("%s window: %s after %.1f s\n", qPrintable(job),
                result == QDialog::Accepted ? "Accepted" : "Rejected",
                static_cast<double>(clock.elapsed()) / 1000.0);
    return 0;
}
