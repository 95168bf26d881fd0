// Books come folded: a book's article nodes are made when the user expands it, a search finds
// articles in it, or an article of it is wanted; until then its check box stands for all of its
// articles, and a collapsed book folds again when nothing needs its nodes. These tests hold the
// window to that: what a folded book shows once unfolded, what its tick means, and that work on
// the library leaves folded books folded and right.
#include "app/TreeNodes.h"
#include "test_library_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace {

void FillTwoBooks(TStoreFixture &store) {
    for (const char *title : {"第一回", "第二回", "第三回"}) {
        store.InsertArticle(QStringLiteral("红楼梦"), QString::fromUtf8(title));
    }
    store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("灵根孕育"),
                        QStringLiteral("灵根孕育源流出"));
    store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("心性修持"));
}

// The article nodes a book holds now, without unfolding it.
QStringList MadeNodes(const QTreeWidgetItem *book) {
    QStringList captions;
    for (int i = 0; i < book->childCount(); ++i) {
        captions << book->child(i)->text(0);
    }
    return captions;
}

bool Folded(const TLibraryWindow &window, const QString &book) {
    const QTreeWidgetItem *node = window.Node(book);
    return node != nullptr && !TreeNodes::Unfolded(node) && node->childCount() == 0;
}

bool ShowsExpander(const TLibraryWindow &window, const QString &book) {
    return window.Node(book)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

} // namespace

class TestFoldedBooks : public QObject {
    Q_OBJECT

private slots:
    void startMakesTheBooksOnly();
    void keysExpandAndUnfold_data();
    void keysExpandAndUnfold();
    void tickOfAFoldedBookStandsForItsArticles_data();
    void tickOfAFoldedBookStandsForItsArticles();
    void changesLeaveFoldedBooksFolded_data();
    void changesLeaveFoldedBooksFolded();
    void searchUnfoldsOnlyBooksWithMatches();
    void collapsedBookFoldsWhenNothingNeedsItsNodes_data();
    void collapsedBookFoldsWhenNothingNeedsItsNodes();
};

void TestFoldedBooks::startMakesTheBooksOnly() {
    TLibraryWindow window(FillTwoBooks);
    QCOMPARE(window.Captions(window.Root()), (QStringList{"红楼梦", "西游记"}));
    QVERIFY(Folded(window, QStringLiteral("红楼梦")));
    QVERIFY(Folded(window, QStringLiteral("西游记")));
    QVERIFY(ShowsExpander(window, QStringLiteral("红楼梦")));
    // The summary counts the headers, not the nodes.
    QCOMPARE(window.Form->LbBlockCount->text(), QStringLiteral("5篇"));
    // A book made in the window holds nothing to show.
    window.Form->AddDirExecute();
    QVERIFY(!ShowsExpander(window, QStringLiteral("未命名")));
}

void TestFoldedBooks::keysExpandAndUnfold_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("key");
    QTest::newRow("right on the book") << QStringLiteral("西游记") << int(Qt::Key_Right);
    QTest::newRow("plus on the book") << QStringLiteral("西游记") << int(Qt::Key_Plus);
    QTest::newRow("asterisk on the root") << QString() << int(Qt::Key_Asterisk);
}

void TestFoldedBooks::keysExpandAndUnfold() {
    QFETCH(QString, selected);
    QFETCH(int, key);
    TLibraryWindow window(FillTwoBooks);
    window.Select(window.Node(selected));
    window.Tree()->setFocus();
    QTest::keyClick(window.Tree(), static_cast<Qt::Key>(key));
    QTreeWidgetItem *book = window.Node(QStringLiteral("西游记"));
    QVERIFY(book->isExpanded());
    QCOMPARE(MadeNodes(book), (QStringList{"灵根孕育", "心性修持"}));
    // Expanded again after a collapse: the same nodes, not a second set.
    book->setExpanded(false);
    book->setExpanded(true);
    QCOMPARE(MadeNodes(book), (QStringList{"灵根孕育", "心性修持"}));
}

void TestFoldedBooks::tickOfAFoldedBookStandsForItsArticles_data() {
    QTest::addColumn<int>("order"); // the tree's sort order, as the window offers them
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("given") << 0 << QStringList{"第一回", "第二回", "第三回"};
    QTest::newRow("pinyin") << 1 << QStringList{"第二回", "第三回", "第一回"};
}

void TestFoldedBooks::tickOfAFoldedBookStandsForItsArticles() {
    QFETCH(int, order);
    QFETCH(QStringList, titles);
    TLibraryWindow window(FillTwoBooks);
    window.Form->CbTreeSort->setCurrentIndex(order);

    window.Toggle(QStringLiteral("红楼梦"));
    QVERIFY(Folded(window, QStringLiteral("红楼梦")));
    QCOMPARE(window.Root()->checkState(0), Qt::PartiallyChecked);
    // The checked list is in the order the unfolded book shows.
    QCOMPARE(window.CheckedTitles(), titles);
    QCOMPARE(window.Captions(window.Node(QStringLiteral("红楼梦"))), titles);
    for (const QString &title : titles) {
        QCOMPARE(window.Node(QStringLiteral("红楼梦/") + title)->checkState(0), Qt::Checked);
    }
    window.Toggle(QStringLiteral("红楼梦/") + titles.first());
    QCOMPARE(window.Node(QStringLiteral("红楼梦"))->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(window.CheckedTitles(), titles.mid(1));

    // The root ticks the folded book too; unticked, nothing is left checked.
    window.Toggle(QString());
    QVERIFY(Folded(window, QStringLiteral("西游记")));
    QCOMPARE(window.CheckedTitles(), titles + QStringList({"灵根孕育", "心性修持"}));
    window.Toggle(QString());
    QVERIFY(window.CheckedTitles().isEmpty());
    QCOMPARE(window.Captions(window.Node(QStringLiteral("西游记"))).size(), 2);
    QCOMPARE(window.Node(QStringLiteral("西游记/心性修持"))->checkState(0), Qt::Unchecked);
}

void TestFoldedBooks::changesLeaveFoldedBooksFolded_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("outline"); // each book with its articles once unfolded
    QTest::newRow("a folded book's articles deleted")
        << QStringLiteral("delete") << QStringList{"红楼梦: 第一回 第二回 第三回"};
    QTest::newRow("imported rows, one replacing a row of a folded book")
        << QStringLiteral("import")
        << QStringList{"红楼梦: 第一回 第三回 第四回", "西游记: 灵根孕育 心性修持", "新书: 新篇"};
    QTest::newRow("a new article in a folded book")
        << QStringLiteral("new article")
        << QStringList{"红楼梦: 第一回 第二回 第三回 新文章", "西游记: 灵根孕育 心性修持"};
    QTest::newRow("a new article replacing its namesake in a folded book")
        << QStringLiteral("new article over a namesake")
        << QStringList{"红楼梦: 第一回 第二回 第三回 新文章", "西游记: 灵根孕育 心性修持"};
}

void TestFoldedBooks::changesLeaveFoldedBooksFolded() {
    QFETCH(QString, change);
    QFETCH(QStringList, outline);
    TLibraryWindow window(FillTwoBooks);
    if (change == QLatin1String("delete")) {
        window.Toggle(QStringLiteral("西游记"));
        TMessageBoxHook::QueueAnswer(true);
        window.Form->DeleteArticlesExecute();
        QCOMPARE(window.Store.RowCount(), 3);
        QVERIFY(Folded(window, QStringLiteral("红楼梦")));
    } else if (change == QLatin1String("import")) {
        // What an import leaves in the library: a row replaced by one of its title, a new
        // one, a new book.
        window.Store.Exec(QStringLiteral("DELETE FROM EARTICLE WHERE TITLE='第二回'"));
        window.Store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第四回"));
        window.Store.InsertArticle(QStringLiteral("新书"), QStringLiteral("新篇"));
        window.Form->ReadNewArticles();
        QVERIFY(Folded(window, QStringLiteral("红楼梦")));
        QVERIFY(Folded(window, QStringLiteral("新书")));
        QVERIFY(ShowsExpander(window, QStringLiteral("新书")));
    } else {
        if (change == QLatin1String("new article over a namesake")) {
            window.Store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("新文章"));
            window.Form->ReadNewArticles();
            QVERIFY(Folded(window, QStringLiteral("红楼梦")));
        }
        window.Select(QStringLiteral("红楼梦"));
        window.Form->AddArticleExecute();
        QCOMPARE(window.Tree()->currentItem(), window.Form->CurrentArticleNode());
        QCOMPARE(window.Form->CurrentArticleNode()->text(0), QStringLiteral("新文章"));
        QCOMPARE(window.Store.Rows(QStringLiteral("TITLE='新文章'")).size(), 1);
    }
    QStringList shown;
    for (int b = 0; b < window.Root()->childCount(); ++b) {
        QTreeWidgetItem *book = window.Root()->child(b);
        shown << book->text(0) + QStringLiteral(": ") +
                     window.Captions(book).join(QLatin1Char(' '));
    }
    QCOMPARE(shown, outline);
}

void TestFoldedBooks::searchUnfoldsOnlyBooksWithMatches() {
    TLibraryWindow window(FillTwoBooks);
    window.Form->EdtSearch->setText(QStringLiteral("源流"));
    QTest::keyClick(window.Form->EdtSearch, Qt::Key_Return);
    QTreeWidgetItem *found = window.Node(QStringLiteral("西游记（1）"));
    QVERIFY(found != nullptr && found->isExpanded());
    QCOMPARE(MadeNodes(found), (QStringList{"灵根孕育", "心性修持"}));
    QVERIFY(!found->child(0)->isHidden());
    QVERIFY(found->child(1)->isHidden());
    QVERIFY(window.Node(QStringLiteral("红楼梦"))->isHidden());
    QVERIFY(Folded(window, QStringLiteral("红楼梦")));

    // Cleared, the books collapsed before give their nodes back.
    window.Form->EdtSearch->clear();
    QTest::keyClick(window.Form->EdtSearch, Qt::Key_Return);
    QVERIFY(Folded(window, QStringLiteral("红楼梦")));
    QVERIFY(Folded(window, QStringLiteral("西游记")));
    QCOMPARE(window.Captions(window.Node(QStringLiteral("西游记"))),
             (QStringList{"灵根孕育", "心性修持"}));
}

void TestFoldedBooks::collapsedBookFoldsWhenNothingNeedsItsNodes_data() {
    QTest::addColumn<QString>("use"); // what was done in the book before it is collapsed
    QTest::addColumn<bool>("folds");
    QTest::newRow("only looked at") << QString() << true;
    QTest::newRow("ticked as a whole") << QStringLiteral("tick book") << true;
    QTest::newRow("one article ticked") << QStringLiteral("tick article") << false;
    QTest::newRow("an article shown") << QStringLiteral("show article") << false;
}

void TestFoldedBooks::collapsedBookFoldsWhenNothingNeedsItsNodes() {
    QFETCH(QString, use);
    QFETCH(bool, folds);
    TLibraryWindow window(FillTwoBooks);
    QTreeWidgetItem *book = window.Node(QStringLiteral("红楼梦"));
    book->setExpanded(true);
    QCOMPARE(book->childCount(), 3);
    if (use == QLatin1String("tick book")) {
        window.Toggle(QStringLiteral("红楼梦"));
    } else if (use == QLatin1String("tick article")) {
        // By its check box, as a click on it: the selection stays on the root.
        window.Node(QStringLiteral("红楼梦/第二回"))->setCheckState(0, Qt::Checked);
    } else if (use == QLatin1String("show article")) {
        window.Select(QStringLiteral("红楼梦/第二回"));
    }
    const QStringList checked = window.CheckedTitles();
    book->setExpanded(false);
    QCOMPARE(book->childCount(), folds ? 0 : 3);
    // Whatever became of the nodes, the ticks and the page are as they were.
    QCOMPARE(window.CheckedTitles(), checked);
    if (use == QLatin1String("show article")) {
        QCOMPARE(window.Form->CurrentArticleNode()->text(0), QStringLiteral("第二回"));
    }
    book->setExpanded(true);
    QCOMPARE(MadeNodes(book), (QStringList{"第一回", "第二回", "第三回"}));
    QCOMPARE(window.CheckedTitles(), checked);
}

QTEST_MAIN(TestFoldedBooks)
#include "test_folded_books.moc"
