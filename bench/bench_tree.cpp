// mx_bench_tree: the library tree on a large library, offscreen.
//  1. GetArticles alone: the yardstick, the cost of reading the headers.
//  2. RefreshTree: reading the headers and building the tree of folded books; then every book
//     unfolded, expanded and painted (the worst case).
//  3. Checking the root: the cascade over every node, toggled by the space key as a user would.
//  4. GetCheckedArticles with every article checked.
//  5. The start as the program makes it: the window painted first, then the tree filled; the
//     peak memory (VmHWM, reset before the window is made) once the library is loaded.
//  6. The tree after a deletion of 1,000 articles and after a batch import of 2,000.
// Each is the median of a few runs; the ratios to GetArticles are printed with the peak memory
// of the process while the library is loaded.
#include "bench/BenchSupport.h"
#include "bench/LibraryGenerator.h"

#include "app/FirstPaint.h"
#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/TreeNodes.h"
#include "app/TreeSort.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double Median(int runs, const std::function<double()> &run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(run());
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The space key on the selected node: the user's way of toggling a check box.
void PressSpace(QTreeWidget *tree) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(tree, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(tree, &release);
}

} // namespace

int main(int argc, char *argv[]) {
    UseOffscreenPlatformByDefault();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption booksOption(QStringLiteral("books"), QStringLiteral("Books."),
                                         QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption articlesOption(QStringLiteral("articles"),
                                            QStringLiteral("Articles in all."), QStringLiteral("N"),
                                            QStringLiteral("100000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per figure."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption appOption(
        QStringLiteral("app"),
        QStringLiteral("An application folder whose library (mx_genlib) is used as it is; the "
                       "deletion and the import change it."),
        QStringLiteral("DIR"));
    parser.addOptions({booksOption, articlesOption, runsOption, appOption});
    parser.process(app);

    TLibraryShape shape;
    shape.Books = parser.value(booksOption).toInt();
    shape.Articles = parser.value(articlesOption).toInt();
    shape.ArticleBytes = 512;
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir temporary;
    const QString folder = parser.isSet(appOption) ? parser.value(appOption) : temporary.path();
    if (!parser.isSet(appOption)) {
        std::printf("library: %d articles in %d books (%d bytes of text each)\n", shape.Articles,
                    shape.Books, shape.ArticleBytes);
        const double fill = Seconds([&] { FillLibrary(DatabasePath(folder), shape); });
        std::printf("  filled in %.2f s\n", fill);
    }
    TGlobalManager settings(folder);
    {
        // What one book list costs on its own, before the window exists; the search index is
        // built here, so that the start below measures a library in daily use.
        const long before = StatusKb("VmRSS");
        TBlockServiceImpl service(DatabasePath(folder), settings);
        if (service.SearchIndexMissing()) {
            service.BuildSearchIndex([](int, int) {});
        }
        const std::unique_ptr<TBookList> books = service.GetArticles();
        shape.Articles = 0;
        for (const auto &book : *books) {
            shape.Articles += book.Item->Articles.Count();
        }
        shape.Books = books->Count();
        std::printf("library: %d articles in %d books\n", shape.Articles, shape.Books);
        std::printf("  memory before the window: VmRSS %ld kB; one book list holds %ld kB\n",
                    before, StatusKb("VmRSS") - before);
    }

    // The start: the window painted first, the tree filled right after.
    TMessageBoxHook::Install();
    ResetPeak();
    QElapsedTimer startClock;
    startClock.start();
    TMainForm form(settings);
    form.SetFillAfterFirstPaint(true);
    double painted = -1;
    double usable = -1;
    AfterFirstPaint(&form, [&] { painted = double(startClock.nsecsElapsed()) / 1e9; });
    QObject::connect(&form, &TMainForm::LibraryFilled, &form, [&] {
        QTimer::singleShot(0, &form, [&] { usable = double(startClock.nsecsElapsed()) / 1e9; });
    });
    form.show();
    while (usable < 0) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::printf("  start: window painted after %.3f s, tree usable after %.3f s\n", painted,
                usable);
    QTreeWidget *tree = form.RzCheckTree1;
    const long loadedPeakKb = StatusKb("VmHWM");
    std::printf("  memory with the library loaded once: VmHWM %ld kB, VmRSS %ld kB\n", loadedPeakKb,
                StatusKb("VmRSS"));

    const double getArticles =
        Median(runs, [&] { return Seconds([&] { (void)form.BlockService()->GetArticles(); }); });
    const double refresh = Median(runs, [&] { return Seconds([&] { form.RefreshTree(); }); });
    std::printf("  memory after full rebuilds of the folded tree: VmHWM %ld kB, VmRSS %ld kB\n",
                StatusKb("VmHWM"), StatusKb("VmRSS"));
    // The worst case of the folded books: every one unfolded and expanded, as by a user who
    // opens them all.
    const auto unfoldAll = [tree] {
        QTreeWidgetItem *root = tree->topLevelItem(0);
        for (int b = 0; b < root->childCount(); ++b) {
            TreeNodes::Unfold(root->child(b));
        }
    };
    const double refreshAndPaint = Median(runs, [&] {
        return Seconds([&] {
            form.RefreshTree();
            unfoldAll();
            tree->expandAll();
            tree->repaint();
        });
    });
    std::printf("  memory with every book unfolded: VmRSS %ld kB\n", StatusKb("VmRSS"));
    tree->collapseAll();
    form.RefreshTree();
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFocus();
    QApplication::processEvents();

    // Each run checks the root (timed) and clears it again.
    qsizetype checkedCount = 0;
    const double checkRoot = Median(runs, [&] {
        const double seconds = Seconds([&] {
            PressSpace(tree);
            QApplication::processEvents(); // the repaint of the visible nodes
        });
        checkedCount = form.GetCheckedArticles().size();
        PressSpace(tree);
        return seconds;
    });
    PressSpace(tree);
    const double getChecked = Median(
        runs, [&] { return Seconds([&] { checkedCount = form.GetCheckedArticles().size(); }); });
    // Choosing each order of the articles (from the library's own order), and a rebuild while
    // the titles are sorted by pinyin.
    const QStringList orderNames = TreeSort::OrderNames();
    QList<double> orderSeconds;
    for (int order = 1; order < orderNames.size(); ++order) {
        orderSeconds.append(Median(runs, [&] {
            form.CbTreeSort->setCurrentIndex(0);
            return Seconds([&] { form.CbTreeSort->setCurrentIndex(order); });
        }));
    }
    form.CbTreeSort->setCurrentIndex(1);
    const double refreshPinyin = Median(runs, [&] { return Seconds([&] { form.RefreshTree(); }); });
    form.CbTreeSort->setCurrentIndex(0);

    // A deletion of 1,000 articles (two books' worth of the generated library, ticked as a
    // user ticks them) as the command does it, and the store's part of it alone.
    QTreeWidgetItem *root = tree->topLevelItem(0);
    int ticked = 0;
    for (int b = 0; b < root->childCount() && ticked < 1000; ++b) {
        QTreeWidgetItem *book = root->child(b);
        const int articles = TreeNodes::Book(book)->Articles.Count();
        if (ticked + articles > 1000) {
            continue;
        }
        ticked += articles;
        tree->setCurrentItem(book);
        PressSpace(tree);
    }
    tree->setCurrentItem(root->child(root->childCount() - 1));
    const QList<TArticle *> ticked1000 = form.GetCheckedArticles();
    const double deleteStore = Seconds([&] { form.BlockService()->DeleteArticles(&ticked1000); });
    const double deleteTree = Seconds([&] {
        form.DropDeletedArticles(ticked1000);
        form.ShowKeptPlace();
    });

    // A batch import of 2,000 articles into a new book, then what the command does after it.
    const auto import2000 = [&form](const QString &book) {
        TBulkWork bulk(*form.BlockService());
        for (int i = 0; i < 2000; ++i) {
            TArticle article =
                NewLibraryArticle(book, QStringLiteral("导入%1").arg(i), QStringLiteral("佚名"));
            form.BlockService()->SaveNewArticle(article,
                                                TLineList::FromLines({QStringLiteral("正文")}));
        }
        bulk.Finish();
    };
    import2000(QStringLiteral("新导入一"));
    const double importRebuild = Seconds([&] {
        form.ReadNewArticles();
        form.ShowKeptPlace();
    });
    import2000(QStringLiteral("新导入二"));
    const double importFullRebuild = Seconds([&] {
        form.RefreshTree();
        form.ShowKeptPlace();
    });
    const long peakKb = StatusKb("VmHWM");
    const long residentKb = StatusKb("VmRSS");

    std::printf("  checked articles after checking the root: %lld\n",
                static_cast<long long>(checkedCount));
    std::printf("\n%-44s %9s %9s %7s\n", "operation", "seconds", "ratio", "goal");
    std::printf("%-44s %9.3f %9.2f %7s\n", "GetArticles alone", getArticles, 1.0, "");
    std::printf("%-44s %9.3f %9.2f %7s\n", "RefreshTree", refresh, refresh / getArticles, "<= 3");
    std::printf("%-44s %9.3f %9.2f %7s\n", "RefreshTree, unfold, expand all and paint",
                refreshAndPaint, refreshAndPaint / getArticles, "");
    std::printf("%-44s %9.3f %9.2f %7s\n", "checking the root (cascade)", checkRoot,
                checkRoot / getArticles, "<= 1");
    std::printf("%-44s %9.3f %9.2f %7s\n", "GetCheckedArticles, all checked", getChecked,
                getChecked / getArticles, "<= 1");
    for (int order = 1; order < orderNames.size(); ++order) {
        static const char *const englishNames[] = {"", "pinyin", "word count", "id", "times read"};
        const QByteArray name = QByteArray("sorting by ") + englishNames[order];
        std::printf("%-44s %9.3f %9.2f %7s\n", name.constData(), orderSeconds[order - 1],
                    orderSeconds[order - 1] / getArticles, "");
    }
    std::printf("%-44s %9.3f %9.2f %7s\n", "RefreshTree, sorted by pinyin", refreshPinyin,
                refreshPinyin / getArticles, "");
    std::printf("%-44s %9.3f %9s %7s\n", "start: window painted", painted, "", "<= 0.5");
    std::printf("%-44s %9.3f %9s %7s\n", "start: tree usable", usable, "", "<= 1");
    const QByteArray deleted = QByteArray::number(ticked);
    std::printf("%-44s %9.3f %9s %7s\n", ("delete " + deleted + ": the store").constData(),
                deleteStore, "", "");
    std::printf("%-44s %9.3f %9s %7s\n", ("delete " + deleted + ": the tree after it").constData(),
                deleteTree, "", "<= 0.5");
    std::printf("%-44s %9.3f %9s %7s\n", "import 2,000: the tree after it", importRebuild, "",
                "<= 0.5");
    std::printf("%-44s %9.3f %9s %7s\n", "import 2,000: a full RefreshTree after it",
                importFullRebuild, "", "");
    std::printf("\npeak memory (VmHWM) from the window's making to the library loaded: %ld kB"
                " (goal <= 100 MB)\n",
                loadedPeakKb);
    std::printf("\npeak memory (VmHWM) after the runs: %ld kB (a rebuild holds the old and the new"
                " book list at once); VmRSS now %ld kB\n",
                peakKb, residentKb);
    return checkedCount == shape.Articles ? 0 : 1;
}
