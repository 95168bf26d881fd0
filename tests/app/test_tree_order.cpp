// The library tree's order and columns: each book's articles sorted by the chosen order (ties
// in the library's own order), the columns 作者, 字数 and 已读, both kept across a restart,
// both working with ticks, the selection, the search filter and a save.
#include "test_library_window.h"

#include "app/GlobalManager.h"
#include "app/TreeNodes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QSplitter>

namespace {

// Messages of coreutils' and grep's zh_CN catalogues (msgunfmt), stored in this order with
// made-up counts: word counts with ties, times read with ties.
void FillLibrary(TStoreFixture &store) {
    const auto add = [&store](const char *book, const char *title, const char *author, int words,
                              int read) {
        TStoreRow row;
        row.Dir = QString::fromUtf8(book);
        row.Title = QString::fromUtf8(title);
        row.Author = QString::fromUtf8(author);
        row.WordCount = words;
        row.UseRate = read;
        row.Text = row.Title;
        store.InsertRow(row);
    };
    add("coreutils", "闹钟", "自由软件基金会", 2, 0);
    add("coreutils", "总线错误", "自由软件基金会", 4, 3);
    add("coreutils", "被信号中断", "张三", 5, 1);
    add("coreutils", "浮点异常", "李四", 4, 3);
    add("coreutils", "成功", "", 2, 0);
    add("coreutils", "挂断", "王五", 2, 7);
    add("grep", "无效的数字", "", 4, 0);
    add("grep", "内存耗尽", "", 4, 0);
}

QString Order(const TLibraryWindow &window, const QString &book) {
    return window.Captions(window.Node(book)).join(QLatin1Char('|'));
}

void ShowAllColumns(const TLibraryWindow &window) {
    window.Form->ShowAuthorColumn->setChecked(true);
    window.Form->ShowWordCountColumn->setChecked(true);
    window.Form->ShowTimesReadColumn->setChecked(true);
}

} // namespace

class TestTreeOrder : public QObject {
    Q_OBJECT

private slots:
    void sortsEachBook_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("coreutils");
        QTest::addColumn<QString>("grep");
        QTest::newRow("library's own order")
            << 0 << QStringLiteral("闹钟|总线错误|被信号中断|浮点异常|成功|挂断")
            << QStringLiteral("无效的数字|内存耗尽");
        // bei < cheng < fu < gua < nao < zong; by code point 成 < 总 < 挂 < 浮 < 被 < 闹.
        QTest::newRow("pinyin") << 1
                                << QStringLiteral("被信号中断|成功|浮点异常|挂断|闹钟|总线错误")
                                << QStringLiteral("内存耗尽|无效的数字");
        QTest::newRow("word count, ties as stored")
            << 2 << QStringLiteral("闹钟|成功|挂断|总线错误|浮点异常|被信号中断")
            << QStringLiteral("无效的数字|内存耗尽");
        QTest::newRow("order added")
            << 3 << QStringLiteral("闹钟|总线错误|被信号中断|浮点异常|成功|挂断")
            << QStringLiteral("无效的数字|内存耗尽");
        QTest::newRow("most read first, ties as stored")
            << 4 << QStringLiteral("挂断|总线错误|浮点异常|被信号中断|闹钟|成功")
            << QStringLiteral("无效的数字|内存耗尽");
    }
    void sortsEachBook() {
        QFETCH(int, order);
        QFETCH(QString, coreutils);
        QFETCH(QString, grep);
        TLibraryWindow window(FillLibrary);
        // Through another order first: the ties must come back in the stored order, not in
        // the order the tree had last.
        window.Form->CbTreeSort->setCurrentIndex(1);
        window.Form->CbTreeSort->setCurrentIndex(order);
        QCOMPARE(Order(window, QStringLiteral("coreutils")), coreutils);
        QCOMPARE(Order(window, QStringLiteral("grep")), grep);
        QCOMPARE(window.Store.Settings().TreeSortOrder, order);
    }

    void orderAndColumnsSurviveRestart() {
        TLibraryWindow window(FillLibrary);
        QVERIFY(window.Tree()->isHeaderHidden());
        for (int column = 1; column < 4; ++column) {
            QVERIFY(window.Tree()->isColumnHidden(column));
        }
        window.Form->CbTreeSort->setCurrentIndex(1);
        window.Form->ShowAuthorColumn->setChecked(true);
        window.Form->ShowTimesReadColumn->setChecked(true);
        window.Form.reset();

        TGlobalManager restarted(window.Store.AppDir());
        QCOMPARE(restarted.TreeSortOrder, 1);
        TMainForm form(restarted);
        // As wide as a real screen (the test's screen is small): room to widen the tree.
        form.setWindowState(Qt::WindowNoState);
        form.resize(1280, 800);
        form.show();
        QApplication::processEvents();
        QCOMPARE(form.CbTreeSort->currentIndex(), 1);
        TreeNodes::Unfold(form.RzCheckTree1->topLevelItem(0)->child(0));
        QCOMPARE(form.RzCheckTree1->topLevelItem(0)->child(0)->child(0)->text(0),
                 QStringLiteral("被信号中断"));
        QVERIFY(!form.RzCheckTree1->isHeaderHidden());
        QVERIFY(!form.RzCheckTree1->isColumnHidden(1));
        QVERIFY(form.RzCheckTree1->isColumnHidden(2));
        QVERIFY(!form.RzCheckTree1->isColumnHidden(3));
        QVERIFY(form.ShowAuthorColumn->isChecked());
        QVERIFY(!form.ShowWordCountColumn->isChecked());
        // The tree's side was widened at the start: both columns in view beside the titles.
        const int shown = form.RzCheckTree1->columnWidth(0) + form.RzCheckTree1->columnWidth(1) +
                          form.RzCheckTree1->columnWidth(3);
        QCOMPARE(shown, form.RzCheckTree1->viewport()->width());
    }

    void unknownStoredOrderListsAsStored() {
        TLibraryWindow window([](TStoreFixture &store) {
            FillLibrary(store);
            store.Settings().SetTreeSortOrder(9);
        });
        QCOMPARE(window.Form->CbTreeSort->currentIndex(), 0);
        QCOMPARE(Order(window, QStringLiteral("grep")), QStringLiteral("无效的数字|内存耗尽"));
    }

    void columnsShowTheRecords_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("author and counts")
            << QStringLiteral("coreutils/挂断")
            << QStringList{QStringLiteral("王五"), QStringLiteral("2"), QStringLiteral("7")};
        QTest::newRow("no author, never read")
            << QStringLiteral("grep/内存耗尽")
            << QStringList{QString(), QStringLiteral("4"), QStringLiteral("0")};
    }
    void columnsShowTheRecords() {
        QFETCH(QString, path);
        QFETCH(QStringList, columns);
        TLibraryWindow window(FillLibrary);
        ShowAllColumns(window);
        QVERIFY(!window.Tree()->isHeaderHidden());
        const QTreeWidgetItem *node = window.Node(path);
        QVERIFY(node != nullptr);
        QCOMPARE((QStringList{node->text(1), node->text(2), node->text(3)}), columns);
        // Books and the root have no figures of their own.
        QVERIFY(window.Node(QStringLiteral("coreutils"))->text(2).isEmpty());
    }

    void titlesKeepTheirRoom_data() {
        QTest::addColumn<int>("treeWidth");
        QTest::addColumn<bool>("allInView");
        // Turning the columns on widens the tree's side as far as they need.
        QTest::newRow("columns turned on") << 0 << true;
        QTest::newRow("wide tree") << 700 << true;
        // Dragged narrower afterwards: the titles keep their room, the tree scrolls sideways.
        QTest::newRow("dragged narrow") << 260 << false;
    }
    void titlesKeepTheirRoom() {
        QFETCH(int, treeWidth);
        QFETCH(bool, allInView);
        TLibraryWindow window(FillLibrary);
        // The pages keep their least width: the window opens maximized on the test's small
        // screen, and is made as wide as a real one.
        window.Form->setWindowState(Qt::WindowNoState);
        window.Form->resize(1280, 800);
        QApplication::processEvents();
        ShowAllColumns(window);
        if (treeWidth > 0) {
            const QList<int> sizes = window.Form->RzSplitter1->sizes();
            window.Form->RzSplitter1->setSizes({treeWidth, sizes[0] + sizes[1] - treeWidth});
        }
        window.Tree()->expandAll();
        QApplication::processEvents();
        QTreeWidgetItem *node = window.Node(QStringLiteral("coreutils/被信号中断"));
        const QRect title = window.Tree()->visualItemRect(node);
        const int titleRoom = window.Tree()->columnWidth(0) - title.left();
        const int han = QFontMetrics(window.Tree()->font()).horizontalAdvance(QStringLiteral("字"));
        // Check box, picture and at least five characters of the title in its column.
        QVERIFY2(titleRoom >= 5 * han + 2 * 18, qPrintable(QString::number(titleRoom)));
        int width = 0;
        for (int column = 0; column < 4; ++column) {
            width += window.Tree()->columnWidth(column);
        }
        const int viewport = window.Tree()->viewport()->width();
        if (allInView) {
            QCOMPARE(width, viewport);
        } else {
            QVERIFY(width > viewport);
        }
    }

    void saveUpdatesColumnsAndPlace() {
        TLibraryWindow window(FillLibrary);
        ShowAllColumns(window);
        window.Form->CbTreeSort->setCurrentIndex(1);
        QTreeWidgetItem *node = window.Node(QStringLiteral("coreutils/闹钟"));
        window.Select(node);
        // Another real message of the catalogue, now first by pinyin (a < bei).
        window.Form->EdtTitle->setText(QStringLiteral("按任意键继续"));
        window.Form->EdtAuthor->setText(QStringLiteral("赵六"));
        window.Form->MmText->setPlainText(QStringLiteral("按任意键继续\n全部请求已完成"));
        window.Form->RzBitBtn1Click();
        window.TakeShown();

        const int id = TreeNodes::Article(node)->Id;
        QCOMPARE(node->text(0), QStringLiteral("按任意键继续"));
        QCOMPARE(node->text(1), QStringLiteral("赵六"));
        QCOMPARE(node->text(2), window.Store.Value(id, QStringLiteral("WORD_COUNT")).toString());
        QVERIFY(node->text(2) != QStringLiteral("2"));
        QCOMPARE(Order(window, QStringLiteral("coreutils")),
                 QStringLiteral("按任意键继续|被信号中断|成功|浮点异常|挂断|总线错误"));
        QCOMPARE(window.Tree()->currentItem(), node);
    }

    void sortingKeepsTicksAndSelection() {
        TLibraryWindow window(FillLibrary);
        window.Toggle(QStringLiteral("coreutils/总线错误"));
        window.Toggle(QStringLiteral("coreutils/成功"));
        QTreeWidgetItem *selected = window.Node(QStringLiteral("coreutils/浮点异常"));
        window.Select(selected);

        window.Form->CbTreeSort->setCurrentIndex(1);
        QCOMPARE(window.CheckedTitles(),
                 (QStringList{QStringLiteral("成功"), QStringLiteral("总线错误")}));
        QCOMPARE(window.Node(QStringLiteral("coreutils"))->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(window.Tree()->currentItem(), selected);
        QCOMPARE(window.Form->CurrentArticleNode(), selected);
        QCOMPARE(window.Form->EdtTitle->text(), QStringLiteral("浮点异常"));

        // Ticking after the sort still cascades to the book.
        for (const QString &title : {QStringLiteral("闹钟"), QStringLiteral("被信号中断"),
                                     QStringLiteral("浮点异常"), QStringLiteral("挂断")}) {
            window.Toggle(QStringLiteral("coreutils/") + title);
        }
        QCOMPARE(window.Node(QStringLiteral("coreutils"))->checkState(0), Qt::Checked);
    }

    void sortingWorksUnderTheSearchFilter() {
        TLibraryWindow window(FillLibrary);
        window.Node(QStringLiteral("grep"))->setExpanded(false);
        window.Form->EdtSearch->setText(QStringLiteral("断"));
        QTest::keyClick(window.Form->EdtSearch, Qt::Key_Return);

        window.Form->CbTreeSort->setCurrentIndex(4);
        QTreeWidgetItem *book = window.Node(QStringLiteral("coreutils（2）"));
        QVERIFY(book != nullptr);
        QStringList shown;
        for (int i = 0; i < book->childCount(); ++i) {
            if (!book->child(i)->isHidden()) {
                shown << book->child(i)->text(0);
            }
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("挂断"), QStringLiteral("被信号中断")}));

        window.Form->EdtSearch->clear();
        QTest::keyClick(window.Form->EdtSearch, Qt::Key_Return);
        QCOMPARE(Order(window, QStringLiteral("coreutils")),
                 QStringLiteral("挂断|总线错误|浮点异常|被信号中断|闹钟|成功"));
        for (int i = 0; i < 6; ++i) {
            QVERIFY(!window.Node(QStringLiteral("coreutils"))->child(i)->isHidden());
        }
        QVERIFY(!window.Node(QStringLiteral("grep"))->isExpanded());
    }

    void newArticleTakesItsPlace() {
        TLibraryWindow window(FillLibrary);
        window.Form->CbTreeSort->setCurrentIndex(1);
        window.Select(QStringLiteral("coreutils/总线错误"));
        window.Form->AddArticleExecute();
        window.TakeShown();
        // 新文章 (xin) comes between 闹钟 (nao) and 总线错误 (zong), and is selected.
        QCOMPARE(Order(window, QStringLiteral("coreutils")),
                 QStringLiteral("被信号中断|成功|浮点异常|挂断|闹钟|新文章|总线错误"));
        QCOMPARE(window.Tree()->currentItem()->text(0), QStringLiteral("新文章"));
    }
};

QTEST_MAIN(TestTreeOrder)
#include "test_tree_order.moc"
