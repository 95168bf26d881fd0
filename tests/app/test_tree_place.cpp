// The library tree keeps its place through every rebuild: the books expanded, the node
// selected (its nearest neighbour when it is gone), the scroll position, and the new books
// without articles.
#include "../packages/PackageFixtures.h"
#include "app/FileDialog.h"
#include "app/TreeNodes.h"
#include "test_library_window.h"
#include "textimport/FileLoaderForm.h"

#include <QScrollBar>
#include <QTimer>

#include <functional>

using namespace PackageFixtures;

namespace {

// Three books; the long one makes the tree scroll.
void FillThreeBooks(TStoreFixture &store) {
    for (const char *title : {"第一回", "第二回", "第三回", "第四回"}) {
        store.InsertArticle(QStringLiteral("红楼梦"), QString::fromUtf8(title));
    }
    store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("灵根孕育"));
    store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("闹天宫"));
    for (int i = 1; i <= 60; ++i) {
        store.InsertArticle(QStringLiteral("长篇"),
                            QStringLiteral("第%1篇").arg(i, 2, 10, QChar('0')));
    }
}

QStringList ExpandedBooks(const TLibraryWindow &window) {
    QStringList names;
    for (int b = 0; b < window.Root()->childCount(); ++b) {
        if (window.Root()->child(b)->isExpanded()) {
            names << window.Root()->child(b)->text(0);
        }
    }
    return names;
}

// The path of a node as TLibraryWindow::Node takes it; empty for the root.
QString PathOf(const QTreeWidgetItem *node) {
    QStringList captions;
    for (; node != nullptr && node->parent() != nullptr; node = node->parent()) {
        captions.prepend(node->text(0));
    }
    return captions.join(QLatin1Char('/'));
}

// A package of two records: one of the same title and book as 红楼梦/第二回 (stored, it
// replaces that row), one of a new book.
QString WritePackage(TLibraryWindow &window) {
    TRecord replacing;
    replacing.Title = QStringLiteral("第二回");
    replacing.Dir = QStringLiteral("红楼梦");
    TRecord added;
    added.Title = QStringLiteral("新篇");
    added.Dir = QStringLiteral("新书");
    return window.Store.Folder().WriteFile(QStringLiteral("in.eap"),
                                           Zlib(Document(RecordXml(replacing) + RecordXml(added))));
}

// Every book with its articles, "book: title title ...", in tree order.
QStringList Outline(const TLibraryWindow &window) {
    QStringList lines;
    for (int b = 0; b < window.Root()->childCount(); ++b) {
        QTreeWidgetItem *book = window.Root()->child(b);
        lines << TreeNodes::Book(book)->Name + QStringLiteral(": ") +
                     window.Captions(book).join(QLatin1Char(' '));
    }
    return lines;
}

// A batch import that the user cancelled after the rows were stored.
void CancelledBatchImport(QObject *context, TLibraryWindow &window,
                          const std::function<void()> &store) {
    store();
    QTimer::singleShot(0, context, [] {
        auto *form = qobject_cast<TFileLoaderForm *>(QApplication::activeModalWidget());
        QVERIFY(form != nullptr);
        form->reject();
    });
    window.Form->FileToArticleExecute();
}

} // namespace

class TestTreePlace : public QObject {
    Q_OBJECT

private slots:
    void init() { TFileDialogHook::Install(); }
    void cleanup() { TFileDialogHook::Uninstall(); }

    void rebuildKeepsThePlace_data();
    void rebuildKeepsThePlace();
    void importIntoANewBook_data();
    void importIntoANewBook();
    void shownArticleKeepsItsEdits();
    void startPaintsBeforeTheLibraryIsRead();
};

void TestTreePlace::rebuildKeepsThePlace_data() {
    QTest::addColumn<QString>("rebuild");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("deleted"); // ticked, then deleted
    QTest::addColumn<QString>("current");     // the selection afterwards; empty for the root

    QTest::newRow("refresh") << "refresh"
                             << "长篇/第30篇" << QStringList{} << "长篇/第30篇";
    QTest::newRow("delete elsewhere")
        << "delete"
        << "长篇/第30篇" << QStringList{"西游记/灵根孕育"} << "长篇/第30篇";
    QTest::newRow("delete the selected article: the next one")
        << "delete"
        << "长篇/第30篇" << QStringList{"长篇/第30篇", "长篇/第31篇"} << "长篇/第32篇";
    QTest::newRow("delete the book's last articles: the previous one")
        << "delete"
        << "长篇/第60篇" << QStringList{"长篇/第59篇", "长篇/第60篇"} << "长篇/第58篇";
    QTest::newRow("delete a whole book: the root")
        << "delete"
        << "西游记/闹天宫" << QStringList{"西游记"} << "";
    QTest::newRow("delete with a book selected")
        << "delete"
        << "红楼梦" << QStringList{"红楼梦/第一回"} << "红楼梦";
    QTest::newRow("batch import, cancelled") << "batch import"
                                             << "红楼梦/第二回" << QStringList{} << "红楼梦/第二回";
    QTest::newRow("package import replacing the selected article")
        << "package import"
        << "红楼梦/第二回" << QStringList{} << "红楼梦/第二回";
}

void TestTreePlace::rebuildKeepsThePlace() {
    QFETCH(QString, rebuild);
    QFETCH(QString, selected);
    QFETCH(QStringList, deleted);
    QFETCH(QString, current);

    TLibraryWindow window(FillThreeBooks);
    window.Form->AddDirExecute(); // a new book without articles
    for (const QString &path : deleted) {
        window.Toggle(path);
    }
    window.Root()->setExpanded(true);
    window.Node(QStringLiteral("红楼梦"))->setExpanded(true);
    window.Node(QStringLiteral("长篇"))->setExpanded(true);
    window.Select(selected);
    QScrollBar *scroll = window.Tree()->verticalScrollBar();
    window.Tree()->doItemsLayout();
    QVERIFY(scroll->maximum() > 4);
    scroll->setValue(scroll->maximum() / 2);
    const int scrolledTo = scroll->value();
    const QStringList expandedBefore = ExpandedBooks(window);
    QVERIFY(expandedBefore.contains(QStringLiteral("长篇")));

    if (rebuild == QLatin1String("refresh")) {
        window.Form->RefreshTree();
        window.Form->ShowKeptPlace();
    } else if (rebuild == QLatin1String("delete")) {
        TMessageBoxHook::QueueAnswer(true);
        window.Form->DeleteArticlesExecute();
    } else if (rebuild == QLatin1String("batch import")) {
        CancelledBatchImport(this, window, [&window] {
            window.Store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第五回"));
        });
        QVERIFY(window.Node(QStringLiteral("红楼梦/第五回")) != nullptr);
    } else {
        TFileDialogHook::QueueAnswer(WritePackage(window));
        window.Form->ImportArticlesExecute();
        QVERIFY(window.Node(QStringLiteral("新书/新篇")) != nullptr);
    }

    QStringList expanded; // the books expanded before, but for one that is gone
    for (const QString &book : expandedBefore) {
        if (window.Node(book) != nullptr) {
            expanded << book;
        }
    }
    QCOMPARE(ExpandedBooks(window), expanded);
    QVERIFY(window.Root()->isExpanded());
    QVERIFY(window.Tree()->currentItem() != nullptr);
    QCOMPARE(PathOf(window.Tree()->currentItem()), current);
    QCOMPARE(scroll->value(), scrolledTo);
    QCOMPARE(window.Root()->child(window.Root()->childCount() - 1)->text(0),
             QStringLiteral("未命名"));
    // The page follows the selection.
    const int level = TreeNodes::Level(window.Tree()->currentItem());
    QCOMPARE(window.Page(), level == 2   ? window.Form->BlockPage
                            : level == 1 ? window.Form->DirPage
                                         : window.Form->MyBookPage);
    if (level == 2) {
        QCOMPARE(window.Form->CurrentArticleNode(), window.Tree()->currentItem());
        QCOMPARE(window.Form->EdtTitle->text(), window.Tree()->currentItem()->text(0));
    }
    for (const QString &path : deleted) {
        QCOMPARE(window.Node(path), nullptr);
    }
    QVERIFY(window.Form->GetCheckedArticles().isEmpty());
    // Changed in place, the tree lists what a full reading of the library lists.
    const QStringList outline = Outline(window);
    window.Form->RefreshTree();
    QCOMPARE(Outline(window), outline);
}

void TestTreePlace::importIntoANewBook_data() {
    QTest::addColumn<bool>("withArticle"); // the new book holds an article added in the window
    QTest::addColumn<QStringList>("outline");
    QTest::newRow("empty new book")
        << false << QStringList{"红楼梦: 第一回", "未命名: 导入的", "另一本: "};
    QTest::newRow("new book with an article")
        << true << QStringList{"红楼梦: 第一回", "未命名: 新文章 导入的", "另一本: "};
}

void TestTreePlace::importIntoANewBook() {
    // The import's rows go into the new book of their name: one book, in the library's place,
    // selected as it was; the other new book stays at the end.
    QFETCH(bool, withArticle);
    QFETCH(QStringList, outline);
    TLibraryWindow window([](TStoreFixture &store) {
        store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"));
    });
    window.Form->AddDirExecute();
    if (withArticle) {
        window.Form->AddArticleExecute();
    }
    window.Form->AddDirExecute();
    window.Form->EdtDir->setText(QStringLiteral("另一本"));
    window.Form->RzBitBtn3Click();
    window.Select(QStringLiteral("未命名"));
    CancelledBatchImport(this, window, [&window] {
        window.Store.InsertArticle(QStringLiteral("未命名"), QStringLiteral("导入的"));
    });
    QCOMPARE(Outline(window), outline);
    QCOMPARE(window.Tree()->currentItem(), window.Node(QStringLiteral("未命名")));
    QCOMPARE(window.Form->CurrentBookNode(), window.Node(QStringLiteral("未命名")));
    window.Select(window.Root());
    QCOMPARE(window.Form->LbDirCount->text(), QStringLiteral("2本"));
    QCOMPARE(window.Form->LbBlockCount->text(), QString::number(withArticle ? 3 : 2) + "篇");
}

void TestTreePlace::shownArticleKeepsItsEdits() {
    // A rebuild under an article that is still there leaves its page alone: what was typed
    // stays, and a save still reaches its row.
    TLibraryWindow window(FillThreeBooks);
    window.Select(QStringLiteral("红楼梦/第三回"));
    window.Form->MmText->setPlainText(QStringLiteral("改过的正文"));
    window.Form->RefreshTree();
    window.Form->ShowKeptPlace();
    QCOMPARE(window.Form->MmText->toPlainText(), QStringLiteral("改过的正文"));
    QCOMPARE(window.Form->CurrentArticleNode(), window.Node(QStringLiteral("红楼梦/第三回")));
    window.Form->RzBitBtn1Click();
    QCOMPARE(window.TakeShown(), QStringList{"已经保存!"});
    QCOMPARE(window.Form->BlockService()
                 ->GetArticleText(TreeNodes::Article(window.Form->CurrentArticleNode())->Id)
                 .Lines(),
             QStringList{"改过的正文"});
}

void TestTreePlace::startPaintsBeforeTheLibraryIsRead() {
    TMessageBoxHook::Install();
    TStoreFixture store;
    FillThreeBooks(store);
    TMainForm form(store.Settings());
    form.SetFillAfterFirstPaint(true);
    form.show();
    // Shown, but the library is read only once the window has painted.
    QCOMPARE(form.RzCheckTree1->topLevelItemCount(), 0);
    QVERIFY(!form.LibraryShown());
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QTRY_VERIFY(form.LibraryShown());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(form.RzCheckTree1->topLevelItem(0)->childCount(), 3);
    QCOMPARE(form.LbDirCount->text(), QStringLiteral("3本"));
    QCOMPARE(form.LbBlockCount->text(), QStringLiteral("66篇"));
    TMessageBoxHook::Uninstall();
}

QTEST_MAIN(TestTreePlace)
#include "test_tree_place.moc"
