// The search box above the library tree: the tree filtered to the matches and brought back as
// it was, the scope, the matches highlighted in the shown article and F3 between them.
#include "test_library_window.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTextCursor>

namespace {

// Messages of grep's and coreutils' catalogues, zh_CN and zh_TW (msgunfmt).
void FillCatalogueArticles(TStoreFixture &store) {
    store.InsertArticle(QStringLiteral("grep"), QStringLiteral("正则表达式过长"),
                        QStringLiteral("无效的后向引用\r\n内存耗尽\r\n未知的系统错误"));
    store.InsertArticle(QStringLiteral("grep"), QStringLiteral("正規表示式過長"),
                        QStringLiteral("無效的向後引用\r\n記憶體用盡\r\n未知的系統錯誤"));
    store.InsertArticle(QStringLiteral("coreutils"), QStringLiteral("用法：%s [选项]..."),
                        QStringLiteral("无法删除 %s\r\n缺少操作对象\r\n写入错误"));
    store.InsertArticle(QStringLiteral("coreutils"), QStringLiteral("用法：%s [選項]..."),
                        QStringLiteral("無法刪除 %s\r\n缺少運算元\r\n寫入時發生錯誤"));
    store.InsertArticle(QStringLiteral("dpkg"), QStringLiteral("内存耗尽"),
                        QStringLiteral("内存耗尽"));
}

// What the tree shows: each visible book's caption with its visible articles (as the book
// shows them when expanded).
QStringList Shown(const TLibraryWindow &window) {
    QStringList shown;
    QTreeWidgetItem *root = window.Root();
    for (int b = 0; b < root->childCount(); ++b) {
        QTreeWidgetItem *book = root->child(b);
        if (book->isHidden()) {
            continue;
        }
        TreeNodes::Unfold(book);
        QStringList articles;
        for (int a = 0; a < book->childCount(); ++a) {
            if (!book->child(a)->isHidden()) {
                articles << book->child(a)->text(0);
            }
        }
        shown << book->text(0) + QLatin1Char(':') + articles.join(QLatin1Char('|'));
    }
    return shown;
}

// Keys reach the window's shortcuts only while it is the active window.
void Activate(const TLibraryWindow &window) {
    window.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.Form.get()));
}

void Search(const TLibraryWindow &window, const QString &text) {
    window.Form->EdtSearch->setText(text);
    QTest::keyClick(window.Form->EdtSearch, Qt::Key_Return);
}

} // namespace

class TestSearchBox : public QObject {
    Q_OBJECT

private slots:
    void filtersTree_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("status");
        QTest::newRow("traditional finds both scripts")
            << QStringLiteral("錯誤") << 0
            << QStringList{QStringLiteral("grep（2）:正则表达式过长|正規表示式過長"),
                           QStringLiteral("coreutils（2）:用法：%s [选项]...|用法：%s [選項]...")}
            << QStringLiteral("找到 4 篇文章");
        QTest::newRow("title scope")
            << QStringLiteral("内存") << 1 << QStringList{QStringLiteral("dpkg（1）:内存耗尽")}
            << QStringLiteral("找到 1 篇文章");
        QTest::newRow("text scope") << QStringLiteral("内存") << 3
                                    << QStringList{QStringLiteral("grep（1）:正则表达式过长"),
                                                   QStringLiteral("dpkg（1）:内存耗尽")}
                                    << QStringLiteral("找到 2 篇文章");
        QTest::newRow("nothing") << QStringLiteral("阅读器") << 0 << QStringList{}
                                 << QStringLiteral("没有找到文章");
    }
    void filtersTree() {
        QFETCH(QString, query);
        QFETCH(int, scope);
        QFETCH(QStringList, shown);
        QFETCH(QString, status);
        TLibraryWindow window(FillCatalogueArticles);
        window.Form->CbSearchScope->setCurrentIndex(scope);
        Search(window, query);
        QCOMPARE(Shown(window), shown);
        QCOMPARE(window.Form->statusBar()->currentMessage(), status);
    }

    // Clearing the box (Esc) brings back every node, the books' names, which books were
    // expanded, the selection and the scroll position.
    void clearingRestoresTree() {
        TLibraryWindow window(FillCatalogueArticles);
        window.Node(QStringLiteral("coreutils"))->setExpanded(true);
        window.Node(QStringLiteral("grep"))->setExpanded(false);
        window.Select(QStringLiteral("dpkg"));
        const QStringList before = Shown(window);
        QTreeWidgetItem *selected = window.Tree()->currentItem();

        Search(window, QStringLiteral("錯誤"));
        QVERIFY(window.Node(QStringLiteral("dpkg"))->isHidden());
        QVERIFY(window.Node(QStringLiteral("grep（2）"))->isExpanded());

        Activate(window);
        window.Form->EdtSearch->setFocus();
        QTest::keyClick(window.Form->EdtSearch, Qt::Key_Escape);
        QVERIFY(window.Form->EdtSearch->text().isEmpty());
        QTRY_COMPARE(Shown(window), before);
        QVERIFY(window.Node(QStringLiteral("coreutils"))->isExpanded());
        QVERIFY(!window.Node(QStringLiteral("grep"))->isExpanded());
        QCOMPARE(window.Tree()->currentItem(), selected);
        QVERIFY(window.Form->statusBar()->currentMessage().isEmpty());
    }

    // The shown article marks every match where it is written, traditional characters too;
    // F3 and Shift+F3 select them in turn.
    void highlightsMatches() {
        TLibraryWindow window(FillCatalogueArticles);
        Search(window, QStringLiteral("错误 无效"));
        window.Select(QStringLiteral("grep（2）/正規表示式過長"));
        QPlainTextEdit *text = window.Form->MmText;
        QStringList marked;
        for (const QTextEdit::ExtraSelection &selection : text->extraSelections()) {
            marked << selection.cursor.selectedText();
        }
        QCOMPARE(marked, (QStringList{QStringLiteral("無效"), QStringLiteral("錯誤")}));

        Activate(window);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_F3);
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("無效"));
        QTest::keyClick(text, Qt::Key_F3);
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("錯誤"));
        QTest::keyClick(text, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("無效"));
        // Ctrl+F takes the keys to the box.
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(window.Form->EdtSearch->hasFocus());
    }

    // An import leaves its articles out of the index; the window indexes them in small steps
    // when idle, with a note in the status line that goes at the end. A search between two
    // steps finds every article all the same.
    void indexCatchesUpWhenIdle() {
        const int imported = 600;
        TLibraryWindow window([&](TStoreFixture &store) {
            IBlockService &service = *store.Service();
            TBulkWork bulk(service);
            for (int i = 0; i < imported; ++i) {
                TArticle article = NewLibraryArticle(
                    QStringLiteral("grep"), QStringLiteral("消息%1").arg(i), QStringLiteral("GNU"));
                const QString text =
                    i % 2 == 0 ? QStringLiteral("未知的系统错误") : QStringLiteral("内存耗尽");
                service.SaveNewArticle(article, TLineList::FromLines({text}));
            }
            bulk.Finish();
        });
        QLabel *note = nullptr;
        QTRY_VERIFY((note = window.Form->findChild<QLabel *>(QStringLiteral("LbIndexCatchUp"))) !=
                        nullptr &&
                    note->text().startsWith(QStringLiteral("正在为新文章建立检索索引……")));
        QVERIFY(note->isVisible());
        QVERIFY(note->text().endsWith(QStringLiteral("/%1").arg(imported)));

        Search(window, QStringLiteral("錯誤"));
        QCOMPARE(window.Form->statusBar()->currentMessage(),
                 QStringLiteral("找到 %1 篇文章").arg(imported / 2));

        QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 30000);
        QVERIFY(note->text().isEmpty());
        QCOMPARE(window.Store.Service()->IndexPendingArticles(0), 0);
        Search(window, QStringLiteral("耗尽"));
        QCOMPARE(window.Form->statusBar()->currentMessage(),
                 QStringLiteral("找到 %1 篇文章").arg(imported / 2));
    }
};

QTEST_MAIN(TestSearchBox)
#include "test_search_box.moc"
