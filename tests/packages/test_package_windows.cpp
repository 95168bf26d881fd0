// The export and import windows and the main window's package commands.
#include "PackageFixtures.h"

#include "app/Const.h"
#include "app/FileDialog.h"
#include "app/test_library_window.h"
#include "packages/ZipBreakForm.h"
#include "packages/ZipBuildForm.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFrame>
#include <QProgressBar>
#include <QTimer>

#include <sys/stat.h>

using namespace PackageFixtures;

namespace {

// A record with its title and book set; all other fields keep their defaults.
TRecord Titled(const QString &title, const QString &dir) {
    TRecord record;
    record.Title = title;
    record.Dir = dir;
    return record;
}

// Returns the message boxes shown so far and clears the list, so each call sees only the boxes
// shown since the previous call.
QList<TMessageBoxShown> TakeBoxes() {
    const QList<TMessageBoxShown> shown = TMessageBoxHook::Shown();
    TMessageBoxHook::ClearShown();
    return shown;
}

// Message boxes and file dialogs answered by their hooks for the length of a test.
class THooks {
public:
    // Installs the message box hook before the file dialog hook; the destructor removes them in
    // reverse order, and copying is deleted so that only one object uninstalls them.
    THooks() {
        TMessageBoxHook::Install();
        TFileDialogHook::Install();
    }
    ~THooks() {
        TFileDialogHook::Uninstall();
        TMessageBoxHook::Uninstall();
    }
    THooks(const THooks &) = delete;
    THooks &operator=(const THooks &) = delete;
};

} // namespace

// Forms are run through exec() with the hooks answering every dialog; the main window cases go
// through TLibraryWindow's form and its stored library.
class TestPackageWindows : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void exportStartsAfterOneSecond();
    void closingIsRefusedWhileWorking();
    void importErrorsShowTheErrorBox_data();
    void importErrorsShowTheErrorBox();
    void exportCommandNeedsTickedArticles();
    void exportCommandWritesThePackage();
    void importCommandRebuildsTheTree();
    void failedImportKeepsTheTree();
    void exportCommandTellsWhatAReaderCannotTake();
    void importOfAFifoShowsTheErrorBox();
};

// The export and import forms share one layout and differ only in their caption.
void TestPackageWindows::layout_data() {
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<QString>("caption");
    QTest::newRow("export") << true << "正在导出";
    QTest::newRow("import") << false << "正在导入";
}

// Both forms are checked as built, without exec(): frameless, top-level, 418 by 239, a white panel
// filling them, a 0 to 100 progress bar that shows its text, no buttons, and a one-second timer
// already running.
void TestPackageWindows::layout() {
    QFETCH(bool, exporting);
    QFETCH(QString, caption);
    TStoreFixture store;
    std::unique_ptr<TPackageProgressForm> form;
    if (exporting) {
        form = std::make_unique<TZipBuildForm>(store.Settings());
    } else {
        form = std::make_unique<TZipBreakForm>(store.Settings());
    }
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form->parentWidget(), nullptr);
    QCOMPARE(form->size(), QSize(418, 239));
    QCOMPARE(form->suiPanel1->geometry(), QRect(0, 0, 418, 239));
    QCOMPARE(form->suiPanel1->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form->RzLabel1->pos(), QPoint(32, 40));
    QCOMPARE(form->RzLabel1->text(), caption);
    QCOMPARE(form->RzProgressBar1->geometry(), QRect(32, 56, 385, 12));
    QCOMPARE(form->RzProgressBar1->minimum(), 0);
    QCOMPARE(form->RzProgressBar1->maximum(), 100);
    QCOMPARE(form->RzProgressBar1->value(), 0);
    QVERIFY(form->RzProgressBar1->isTextVisible());
    QVERIFY(form->Timer1->isActive());
    QCOMPARE(form->Timer1->interval(), 1000);
    QVERIFY(form->findChildren<QAbstractButton *>().isEmpty());
}

// The job waits for the form's timer. A check at 500 ms, run inside exec(), finds no file yet;
// exec() returns Accepted after at least 950 ms, a little timer slack allowed, with the file
// written, no box shown and the timer stopped.
void TestPackageWindows::exportStartsAfterOneSecond() {
    THooks hooks;
    TStoreFixture store;
    store.InsertArticle(QStringLiteral("书"), QStringLiteral("一"), QStringLiteral("正文"));
    const std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    const QString path = store.Folder().FilePath(QStringLiteral("out.eap"));
    TZipBuildForm form(store.Settings());
    QElapsedTimer clock;
    clock.start();
    form.SetService(store.Service());
    form.SetArticleList(AllArticles(*books));
    form.SetFileName(path);
    QTimer::singleShot(500, [&] { QVERIFY(!QFileInfo::exists(path)); });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(clock.elapsed() >= 950);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(TakeBoxes().isEmpty());
    QVERIFY(!form.Timer1->isActive());
}

void TestPackageWindows::closingIsRefusedWhileWorking() {
    THooks hooks;
    TStoreFixture store;
    for (int i = 1; i <= 3; ++i) {
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("文%1").arg(i));
    }
    const std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    // Wraps the store's service so that the callback below runs before each article's text is
    // fetched, while the export is under way.
    auto service = std::make_shared<TServiceDecorator>(store.Service());
    TZipBuildForm form(store.Settings());
    QList<bool> visibleAfter;
    QStringList labels;
    // On each turn the form is asked to close three ways (close(), Alt+F4 and Escape); it must
    // stay visible, and its label names the article being exported as 正在导出 followed by the title.
    service->BeforeGetArticleText = [&](int) {
        form.close();
        QTest::keyClick(&form, Qt::Key_F4, Qt::AltModifier);
        QTest::keyClick(&form, Qt::Key_Escape);
        visibleAfter << form.isVisible();
        labels << form.RzLabel1->text();
    };
    form.SetService(service);
    form.SetArticleList(AllArticles(*books));
    form.SetFileName(store.Folder().FilePath(QStringLiteral("out.eap")));
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QCOMPARE(visibleAfter, QList<bool>({true, true, true}));
    QCOMPARE(labels, QStringList({"正在导出 文1", "正在导出 文2", "正在导出 文3"}));
    QCOMPARE(form.ProgressMaximum(), 0); // the document was smaller than one block
    QVERIFY(TakeBoxes().isEmpty());
}

// Each row gives the file bytes, the text of the error box and the number of rows stored before
// the failure.
void TestPackageWindows::importErrorsShowTheErrorBox_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored");
    TRecord broken = Titled("二", "书");
    // The second record lacks its Title, so the first record is stored before the damage is found.
    broken.Missing = QStringLiteral("Title");
    QTest::newRow("damaged document")
        << Zlib(Document(RecordXml(Titled("一", "书")) + RecordXml(broken)))
        << "文件受损，无法打开后面的文章！" << 1;
    // Uncompressed XML is taken as the wrong format, and nothing is stored.
    QTest::newRow("not a package")
        << QByteArray("<?xml version=\"1.0\"?><EARTICLE.DB/>") << "文件格式不对！" << 0;
}

void TestPackageWindows::importErrorsShowTheErrorBox() {
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(int, stored);
    THooks hooks;
    TStoreFixture store;
    TZipBreakForm form(store.Settings());
    form.SetService(store.Service());
    form.SetFileName(store.Folder().WriteFile(QStringLiteral("in.eap"), file));
    // A failed import ends the dialog as Rejected and shows exactly one box, of the error kind.
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    const QList<TMessageBoxShown> boxes = TakeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().Kind, TMessageBoxShown::TKind::Error);
    QCOMPARE(boxes.first().Text, message);
    // The form's own count and the library agree: the records read before the failure stay stored.
    QCOMPARE(form.StoredCount(), stored);
    QCOMPARE(store.RowCount(), stored);
}

void TestPackageWindows::exportCommandNeedsTickedArticles() {
    THooks hooks;
    TLibraryWindow window([](TStoreFixture &store) {
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("一"));
    });
    TMessageBoxHook::Install(); // the window's own hook was installed first; start afresh
    // Both commands are enabled even with nothing ticked; the export refuses only when it runs,
    // with a message and no file dialog.
    QVERIFY(window.Form->ExportArticles->isEnabled());
    QVERIFY(window.Form->ImportArticles->isEnabled());
    window.Form->ExportArticlesExecute();
    QCOMPARE(window.TakeShown(), QStringList{"请先选择一篇或者多篇文章！"});
    QVERIFY(TFileDialogHook::Requests().isEmpty());

    // A cancelled file dialog ends the command without a word.
    window.Toggle(QStringLiteral("书"));
    window.Form->ExportArticlesExecute();
    // There is one save request and no box afterwards, because nothing was queued for the hook to
    // answer with.
    QCOMPARE(TFileDialogHook::Requests().size(), 1);
    QVERIFY(window.TakeShown().isEmpty());
}

void TestPackageWindows::exportCommandWritesThePackage() {
    THooks hooks;
    TLibraryWindow window([](TStoreFixture &store) {
        store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"));
        store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第二回"));
        store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("灵根孕育"));
    });
    // Ticking 红楼梦 selects its two chapters; 西游记 stays out, which is why the package holds two
    // records.
    window.Toggle(QStringLiteral("红楼梦"));
    const QString path = window.Store.Folder().FilePath(QStringLiteral("批.eap"));
    // The answer is queued before the command runs, so the save dialog the command opens returns
    // this path.
    TFileDialogHook::QueueAnswer(path);
    window.Form->ExportArticlesExecute();

    const QList<TFileDialogRequest> requests = TFileDialogHook::Requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().Kind, TFileDialogRequest::TKind::Save);
    // The filter is written in description|pattern form.
    QCOMPARE(requests.first().Filter, QStringLiteral("文章包 (*.eap)|*.eap"));
    QCOMPARE(requests.first().DefaultSuffix, QStringLiteral("eap"));
    QCOMPARE(window.TakeShown(), QStringList{"导出完成!"});
    const QByteArray document = Inflated(window.Store.Folder().ReadFile(QStringLiteral("批.eap")));
    QCOMPARE(document.count("<Record>"), 2);
    QVERIFY(window.Store.Folder().Exists(QStringLiteral("批.eap说明.txt")));
}

void TestPackageWindows::importCommandRebuildsTheTree() {
    THooks hooks;
    TLibraryWindow window([](TStoreFixture &store) {
        store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"));
    });
    // The package holds 第一回 in 红楼梦, which the library already has, and 新篇 in a new book 新书; the
    // library ends with two rows, not three.
    const QString path = window.Store.Folder().WriteFile(
        QStringLiteral("in.eap"),
        Zlib(Document(RecordXml(Titled("第一回", "红楼梦")) + RecordXml(Titled("新篇", "新书")))));
    // Selected before the import so the test can see where the selection lands after the tree is
    // rebuilt.
    window.Select(QStringLiteral("红楼梦/第一回"));
    TFileDialogHook::QueueAnswer(path);
    window.Form->ImportArticlesExecute();

    const QList<TFileDialogRequest> requests = TFileDialogHook::Requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().Kind, TFileDialogRequest::TKind::Open);
    QCOMPARE(requests.first().Filter, QStringLiteral("文章包 (*.eap)|*.eap"));
    QCOMPARE(window.TakeShown(), QStringList{"导入完成!"});
    QCOMPARE(window.Captions(window.Root()), QStringList({"红楼梦", "新书"}));
    // The selected article was replaced by the package's of the same title: that one is
    // selected and shown.
    QCOMPARE(window.Tree()->currentItem(), window.Node(QStringLiteral("红楼梦/第一回")));
    QCOMPARE(window.Page(), window.Form->BlockPage);
    window.Select(window.Root());
    // The root's page counts every article: 第一回 and 新篇.
    QCOMPARE(window.Form->LbBlockCount->text(), QStringLiteral("2篇"));
    QCOMPARE(window.Store.RowCount(), 2);
}

void TestPackageWindows::failedImportKeepsTheTree() {
    THooks hooks;
    TLibraryWindow window([](TStoreFixture &store) {
        store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"));
    });
    TRecord broken = Titled("坏", "新书");
    // A word count that is not a number makes the second record damaged; 新篇, which comes before
    // it, is stored.
    broken.WordCount = QStringLiteral("x");
    const QString path = window.Store.Folder().WriteFile(
        QStringLiteral("in.eap"),
        Zlib(Document(RecordXml(Titled("新篇", "新书")) + RecordXml(broken))));
    TFileDialogHook::QueueAnswer(path);
    window.Form->ImportArticlesExecute();
    const QList<TMessageBoxShown> boxes = TakeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().Text, QStringLiteral("文件受损，无法打开后面的文章！"));
    // The record before the damage is stored; the tree shows it at its next rebuild.
    QCOMPARE(window.Captions(window.Root()), QStringList{"红楼梦"});
    // Two rows (the old 第一回 and 新篇), while the tree above still shows only the old book.
    QCOMPARE(window.Store.RowCount(), 2);
}

void TestPackageWindows::exportCommandTellsWhatAReaderCannotTake() {
    THooks hooks;
    TLibraryWindow window([](TStoreFixture &store) {
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("平常"), QStringLiteral("正文"));
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("表情😀"), QStringLiteral("笑"));
    });
    window.Toggle(QStringLiteral("书"));
    TFileDialogHook::QueueAnswer(window.Store.Folder().FilePath(QStringLiteral("批.eap")));
    // The second message joins the ExportOutsideCodePage text and the article's line with a
    // newline; the plain article is not named.
    window.Form->ExportArticlesExecute();
    // After "导出完成!", which articles a reader limited to code page 936 cannot take.
    QCOMPARE(window.TakeShown(),
             QStringList({"导出完成!", Const::Message(Const::ExportOutsideCodePage) +
                                           QStringLiteral("\n[书] 表情😀")}));
}

// A FIFO given to the import form is refused: exec() returns Rejected instead of waiting on the
// pipe, with one box shown and nothing stored.
void TestPackageWindows::importOfAFifoShowsTheErrorBox() {
    THooks hooks;
    TStoreFixture store;
    const QString fifo = store.Folder().FilePath(QStringLiteral("pipe.eap"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TZipBreakForm form(store.Settings());
    form.SetService(store.Service());
    form.SetFileName(fifo);
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    const QList<TMessageBoxShown> boxes = TakeBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().Text, Const::Message(Const::PackageNotAFile, fifo));
    QCOMPARE(store.RowCount(), 0);
}

QTEST_MAIN(TestPackageWindows)
#include "test_package_windows.moc"
