// The library commands: adding, deleting, saving and renaming, and the editor's tools.
#include "app/Const.h"
#include "app/TreeNodes.h"
#include "app/WaitingForm.h"
#include "test_library_window.h"
#include "util/Errors.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

namespace {

// Seeds the store before the window is built, so the window starts with two books of one article
// each and the store holds exactly two rows; most tests below count from these two rows.
void FillTwoBooks(TStoreFixture &store) {
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"),
                        QStringLiteral("甄士隐"));
    store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("灵根孕育"),
                        QStringLiteral("诗曰"));
}

// Records every waiting window that is shown, with its text at that moment.
class TWaitingWindowSpy : public QObject {
public:
    // The filter is installed on the application object, so Show events of every widget pass
    // through it, including parentless waiting windows; the destructor removes it, so recording
    // lasts exactly as long as the spy.
    TWaitingWindowSpy() { qApp->installEventFilter(this); }
    ~TWaitingWindowSpy() override { qApp->removeEventFilter(this); }

    // Each instance registers its own address with the application and removes it on destruction,
    // so copies are disabled.
    TWaitingWindowSpy(const TWaitingWindowSpy &) = delete;
    TWaitingWindowSpy &operator=(const TWaitingWindowSpy &) = delete;

    // Messages in the order the windows were shown, read at show time, so a later SetMessage on
    // the same window does not change what was recorded.
    QStringList Shown;

    // Checks every top-level widget, hidden ones included, so this stays true until a waiting
    // window is actually destroyed and not merely hidden.
    static bool AnyLeft() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<TWaitingForm *>(w) != nullptr; });
    }

protected:
    // Only watches: returning false lets every event, Show included, reach its target unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            if (auto *waiting = qobject_cast<TWaitingForm *>(watched)) {
                Shown << waiting->Message();
            }
        }
        return false;
    }
};

// A library of one book with the given number of articles, all checked in the window.
void CheckArticles(TLibraryWindow &window, int count) {
    // Numbers the titles from 1, so a count of 3 gives 文1, 文2 and 文3 in the book 书.
    for (int i = 1; i <= count; ++i) {
        window.Store.InsertArticle(QStringLiteral("书"), QStringLiteral("文%1").arg(i));
    }
    // The rows were inserted after the window was built, so the tree must be rebuilt before the
    // book node can be found and toggled.
    window.Form->RefreshTree();
    window.Toggle(QStringLiteral("书"));
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that QFETCH reads in the
// slot of the same name without the suffix.
class TestLibraryCommands : public QObject {
    Q_OBJECT

private slots:
    void addArticleNeedsABook_data();
    void addArticleNeedsABook();
    void addArticleStoresTheNewArticle_data();
    void addArticleStoresTheNewArticle();
    void addArticleTwiceReplacesTheStoredOne_data();
    void addArticleTwiceReplacesTheStoredOne();
    void saveOfAVanishedRowStoresItAnew_data();
    void saveOfAVanishedRowStoresItAnew();
    void addDirAddsAnUnsavedBook();
    void deleteAsksAndDeletesTheChecked_data();
    void deleteAsksAndDeletesTheChecked();
    void deleteWithNothingCheckedOnlyTells();
    void failedDeleteClosesTheWaitingWindow();
    void waitingWindowLayout();
    void saveAsksAboveTheLimit_data();
    void saveAsksAboveTheLimit();
    void saveStoresWhatWasTyped();
    void saveWithoutAnArticleDoesNothing();
    void renameOntoAnotherBookMergesThem();
    void saveAfterRenameKeepsTheNewName();
    void renameReachesEveryLoadedBookOfThatName();
    void renamingANewEmptyBookLeavesStoredRowsAlone();
    void editsAreAskedAboutBeforeLeaving_data();
    void editsAreAskedAboutBeforeLeaving();
    void declinedLongSaveStaysOnTheArticle();
    void endingAsksAboutEdits_data();
    void endingAsksAboutEdits();
    void wordCount_data();
    void wordCount();
    void removeBlankLines_data();
    void removeBlankLines();
    void wrappingSwitches();
    void clipboardAndUndo();
};

// Both rows leave the add command without a book: no selection at all, or only the root.
void TestLibraryCommands::addArticleNeedsABook_data() {
    QTest::addColumn<bool>("selectRoot");
    QTest::newRow("nothing selected") << false;
    QTest::newRow("root selected") << true;
}

void TestLibraryCommands::addArticleNeedsABook() {
    QFETCH(bool, selectRoot);
    TLibraryWindow window(FillTwoBooks);
    if (selectRoot) {
        window.Select(window.Root());
    }
    // The refusal is only a message: the store keeps its two rows and the book keeps its single
    // article.
    window.Form->AddArticleExecute();
    QCOMPARE(window.TakeShown(), QStringList{"请选择一本书！"});
    QCOMPARE(window.Store.RowCount(), 2);
    QCOMPARE(window.ArticleCount(window.Node(QStringLiteral("红楼梦"))), 1);
}

void TestLibraryCommands::addArticleStoresTheNewArticle_data() {
    QTest::addColumn<QString>("selected");
    QTest::newRow("book selected") << "红楼梦";
    QTest::newRow("article selected") << "红楼梦/第一回";
}

// The book is taken either directly or from the selected article's parent, and the result must be
// the same in both rows.
void TestLibraryCommands::addArticleStoresTheNewArticle() {
    QFETCH(QString, selected);
    TLibraryWindow window(FillTwoBooks);
    window.Select(selected);
    window.Form->AddArticleExecute();
    QVERIFY(window.TakeShown().isEmpty());

    // The default title is the only way to find the new row, since the test never learns its id.
    const QList<TStoreRow> rows = window.Store.Rows(QStringLiteral("TITLE='新文章'"));
    QCOMPARE(rows.size(), 1);
    const TStoreRow &row = rows.first();
    // These values are the defaults every new article gets, whichever node was selected.
    QCOMPARE(row.Lang, QStringLiteral("zh"));
    QCOMPARE(row.EditionName, QStringLiteral("PS.A.0"));
    QCOMPARE(row.Grade, 3);
    QCOMPARE(row.Type, 3);
    QCOMPARE(row.UseRate.toInt(), 0);
    QCOMPARE(row.Author, QStringLiteral("佚名"));
    QCOMPARE(row.Dir, QStringLiteral("红楼梦"));
    QCOMPARE(row.WordCount.toInt(), 0);
    // The stored default text ends in a CRLF pair, while the editor below shows it as two spaces
    // without that line end.
    QCOMPARE(row.Text, QStringLiteral("  \r\n"));

    // The new node is selected and its page shows the record and the text read back.
    QTreeWidgetItem *node = window.Node(QStringLiteral("红楼梦/新文章"));
    QVERIFY(node != nullptr);
    QCOMPARE(window.Tree()->currentItem(), node);
    QCOMPARE(window.Form->CurrentArticleNode(), node);
    // The add switches the page to the article editor, not the book page.
    QCOMPARE(window.Page(), window.Form->BlockPage);
    QCOMPARE(window.Form->EdtTitle->text(), QStringLiteral("新文章"));
    QCOMPARE(window.Form->EdtAuthor->text(), QStringLiteral("佚名"));
    QCOMPARE(window.Form->MmText->toPlainText(), QStringLiteral("  "));

    // The record joins its book at once: the summary counts it.
    const TDir *book = window.Form->Books()->Find(QStringLiteral("红楼梦"));
    // The new record is appended after the book's existing article, so it sits at index 1 and
    // carries the new row's id.
    QCOMPARE(book->Articles.Count(), 2);
    QCOMPARE(book->Articles.At(1)->Id, row.Id);
    window.Form->ShowLibrarySummary();
    // The summary counts loaded articles across all books: two in 红楼梦 plus one in 西游记 gives 3.
    QCOMPARE(window.Form->LbBlockCount->text(), QStringLiteral("3篇"));
}

void TestLibraryCommands::addArticleTwiceReplacesTheStoredOne_data() {
    QTest::addColumn<QString>("chosenBy"); // the node selected for the second add
    QTest::newRow("book selected") << "红楼梦";
    QTest::newRow("first new article selected") << "红楼梦/新文章";
}

// Both adds use the same default title in the same book, so the second stored row replaces the
// first instead of joining it.
void TestLibraryCommands::addArticleTwiceReplacesTheStoredOne() {
    QFETCH(QString, chosenBy);
    TLibraryWindow window(FillTwoBooks);
    window.Select(QStringLiteral("红楼梦"));
    window.Form->AddArticleExecute();
    window.Select(chosenBy);
    window.Form->AddArticleExecute();

    // One row, one node: the first node's row was replaced, so the node went with it.
    const QList<TStoreRow> rows = window.Store.Rows(QStringLiteral("TITLE='新文章'"));
    // One row with the default title remains, and the book shows one caption for it, next to its
    // original article.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(window.Captions(window.Node(QStringLiteral("红楼梦"))),
             (QStringList{"第一回", "新文章"}));
    QTreeWidgetItem *node = window.Node(QStringLiteral("红楼梦/新文章"));
    QCOMPARE(window.Form->CurrentArticleNode(), node);
    QCOMPARE(window.Tree()->currentItem(), node);
    // The surviving node is bound to the surviving row's id, which matters for the save further
    // down.
    QCOMPARE(TreeNodes::Article(node)->Id, rows.first().Id);

    // The counts follow the tree.
    window.Select(QStringLiteral("红楼梦"));
    // Selecting the book refreshes its page count: 第一回 and one 新文章 make 2, and the summary keeps 3
    // for the whole library.
    QCOMPARE(window.Form->LbBlockCount2->text(), QStringLiteral("2篇"));
    window.Form->ShowLibrarySummary();
    QCOMPARE(window.Form->LbBlockCount->text(), QStringLiteral("3篇"));

    // A save of the remaining node writes that row.
    window.Select(node);
    window.Form->MmText->setPlainText(QStringLiteral("留下的字"));
    // The save button writes the editor text into the row whose id the node holds.
    window.Form->RzBitBtn1Click();
    QCOMPARE(window.Store.Value(rows.first().Id, QStringLiteral("TEXT")).toString(),
             QStringLiteral("留下的字"));

    // A rebuild from the store yields the same captions, so the tree and the store agreed before
    // it.
    window.Form->RefreshTree();
    QCOMPARE(window.Captions(window.Node(QStringLiteral("红楼梦"))),
             (QStringList{"第一回", "新文章"}));
}

void TestLibraryCommands::saveOfAVanishedRowStoresItAnew_data() {
    QTest::addColumn<bool>("sibling"); // another loaded article of the book has the title

    QTest::newRow("row deleted meanwhile") << false;
    QTest::newRow("row deleted, a namesake replaced") << true;
}

// The window loads the article, then its row is deleted behind its back, so the node still holds
// an id with no row.
void TestLibraryCommands::saveOfAVanishedRowStoresItAnew() {
    QFETCH(bool, sibling);
    int id = 0;
    // The lambda captures id by reference so the row id produced during setup is visible to the
    // test afterwards.
    TLibraryWindow window([&id, sibling](TStoreFixture &store) {
        id =
            store.InsertArticle(QStringLiteral("书"), QStringLiteral("同名"), QStringLiteral("旧"));
        store.InsertArticle(QStringLiteral("书"),
                            sibling ? QStringLiteral("同名") : QStringLiteral("别的"),
                            QStringLiteral("另一篇"));
    });
    // The first article under the book is the one whose id was captured, titled 同名 in both rows.
    QTreeWidgetItem *node = window.ArticleAt(window.Node(QStringLiteral("书")), 0);
    window.Select(node);
    // Deleting through the store bypasses the window, so no node or loaded record is told about
    // it.
    window.Store.Exec(QStringLiteral("DELETE FROM EARTICLE WHERE ID=%1").arg(id));

    window.Form->EdtAuthor->setText(QStringLiteral("我"));
    window.Form->MmText->setPlainText(QStringLiteral("打好的字"));
    window.Form->RzBitBtn1Click();

    // Stored anew, and reported only now that a row holds it.
    QCOMPARE(window.TakeShown(), QStringList{"已经保存!"});
    const QList<TStoreRow> saved = window.Store.Rows(QStringLiteral("TEXT='打好的字'"));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().Title, QStringLiteral("同名"));
    QCOMPARE(saved.first().Author, QStringLiteral("我"));
    QCOMPARE(saved.first().Dir, QStringLiteral("书"));
    QCOMPARE(saved.first().Type, 3);
    QCOMPARE(saved.first().EditionName, QStringLiteral("PS.A.0"));
    QCOMPARE(TreeNodes::Article(node)->Id, saved.first().Id);
    QCOMPARE(window.Form->CurrentArticleNode(), node);

    // The replace rule took the namesake's row: its node is gone too.
    QCOMPARE(window.Store.RowCount(), sibling ? 1 : 2);
    QCOMPARE(window.Captions(window.Node(QStringLiteral("书"))),
             sibling ? QStringList{"同名"} : (QStringList{"同名", "别的"}));

    // The node is bound to the new row: the next save updates it in place.
    window.Form->MmText->setPlainText(QStringLiteral("再改"));
    window.Form->RzBitBtn1Click();
    QCOMPARE(window.Store.RowCount(), sibling ? 1 : 2);
    QCOMPARE(window.Store.Value(saved.first().Id, QStringLiteral("TEXT")).toString(),
             QStringLiteral("再改"));
}

void TestLibraryCommands::addDirAddsAnUnsavedBook() {
    TLibraryWindow window(FillTwoBooks);
    // Toggling the empty path toggles the root, which checks it before the new book arrives.
    window.Toggle(QString()); // a checked root turns partial under an unchecked new book
    window.Form->AddDirExecute();

    QTreeWidgetItem *node = window.Node(QStringLiteral("未命名"));
    QVERIFY(node != nullptr);
    QCOMPARE(window.Tree()->currentItem(), node);
    // The new book starts unchecked even under a checked root, which is why the root drops to
    // partial.
    QCOMPARE(node->checkState(0), Qt::Unchecked);
    QCOMPARE(window.Root()->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(window.Page(), window.Form->DirPage);
    QCOMPARE(window.Form->LbBlockCount2->text(), QStringLiteral("0篇"));
    QCOMPARE(window.Form->LbTip->text(), Const::Message(Const::EmptyBookTip));
    // Adding a book stores nothing: the store keeps its two rows and the summary still counts two
    // books.
    QCOMPARE(window.Store.RowCount(), 2);
    window.Form->ShowLibrarySummary();
    QCOMPARE(window.Form->LbDirCount->text(), QStringLiteral("2本"));

    // An article added under it stores the book; a rebuild then lists it.
    window.Select(node);
    // The article add is what first writes a row carrying the book's name.
    window.Form->AddArticleExecute();
    // This second new book has no article and so no row, so the rebuild below drops it and only
    // one 未命名 remains.
    window.Form->AddDirExecute();
    window.Form->RefreshTree();
    QCOMPARE(window.Captions(window.Root()), (QStringList{"红楼梦", "西游记", "未命名"}));
    QCOMPARE(window.Captions(window.Node(QStringLiteral("未命名"))), QStringList{"新文章"});
}

// Five and six checked articles sit on either side of the point where a waiting window appears; a
// cancelled delete shows none.
void TestLibraryCommands::deleteAsksAndDeletesTheChecked_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("waits");
    QTest::newRow("5 without waiting window") << 5 << true << false;
    QTest::newRow("6 with waiting window") << 6 << true << true;
    QTest::newRow("6 cancelled") << 6 << false << false;
}

void TestLibraryCommands::deleteAsksAndDeletesTheChecked() {
    QFETCH(int, count);
    QFETCH(bool, answer);
    QFETCH(bool, waits);
    TLibraryWindow window;
    // One article in another, unchecked book shows that only checked articles are deleted.
    window.Store.InsertArticle(QStringLiteral("留"), QStringLiteral("不删"));
    CheckArticles(window, count);
    window.Select(QStringLiteral("书"));

    TWaitingWindowSpy spy;
    // The hook feeds queued answers to the next message boxes in order; this one answers the
    // delete confirmation.
    TMessageBoxHook::QueueAnswer(answer);
    window.Form->DeleteArticlesExecute();

    // The confirmation names the number of checked articles, not the number of rows in the store.
    QCOMPARE(window.TakeShown(),
             QStringList{QStringLiteral("即将删除%1篇文章，是否继续？").arg(count)});
    QCOMPARE(spy.Shown, waits ? QStringList{"正在处理，请稍候..."} : QStringList{});
    QVERIFY(!TWaitingWindowSpy::AnyLeft());
    // For six articles the store holds 7 rows; a confirmed delete leaves the single unchecked row,
    // a cancelled one leaves all 7.
    QCOMPARE(window.Store.RowCount(), answer ? 1 : count + 1);
    if (answer) {
        // Rebuilt and back on the summary.
        QCOMPARE(window.Captions(window.Root()), QStringList{"留"});
        QCOMPARE(window.Page(), window.Form->MyBookPage);
        QCOMPARE(window.Form->LbBlockCount->text(), QStringLiteral("1篇"));
    } else {
        // A cancelled delete keeps every check and leaves the book page in place.
        QCOMPARE(window.CheckedTitles().size(), count);
        QCOMPARE(window.Page(), window.Form->DirPage);
    }
}

// With nothing checked the command only shows a message and asks nothing, so no answer needs to be
// queued.
void TestLibraryCommands::deleteWithNothingCheckedOnlyTells() {
    TLibraryWindow window(FillTwoBooks);
    window.Form->DeleteArticlesExecute();
    QCOMPARE(window.TakeShown(), QStringList{"请先选择一篇或者多篇文章！"});
    QCOMPARE(window.Store.RowCount(), 2);
}

// Six articles make the delete show a waiting window before it reaches the store.
void TestLibraryCommands::failedDeleteClosesTheWaitingWindow() {
    TLibraryWindow window;
    CheckArticles(window, 6);
    TWaitingWindowSpy spy;
    // With the database removed, the delete throws once confirmed, and the waiting window must
    // still be gone afterwards.
    window.Store.RemoveDatabase();
    // The confirmation must get a yes, or the delete would never reach the store and throw.
    TMessageBoxHook::QueueAnswer(true);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, window.Form->DeleteArticlesExecute());
    QCOMPARE(spy.Shown.size(), 1);
    QVERIFY(!TWaitingWindowSpy::AnyLeft());
}

// The main window is given a known geometry so the waiting window's placement can be compared with
// it.
void TestLibraryCommands::waitingWindowLayout() {
    TStoreFixture store;
    QWidget main;
    main.setGeometry(100, 100, 1000, 700);
    TWaitingForm waiting(store.Settings(), &main);
    QCOMPARE(waiting.size(), QSize(418, 239));
    QVERIFY(waiting.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The waiting window has no parent, which makes it a top-level widget that AnyLeft can find,
    // yet it is still centred on the main window.
    QCOMPARE(waiting.parentWidget(), nullptr);
    QCOMPARE(waiting.frameGeometry().center(), main.frameGeometry().center());
    QCOMPARE(waiting.RzLabel1->pos(), QPoint(32, 40));
    // The label shows a default text until SetMessage replaces it.
    QCOMPARE(waiting.Message(), QStringLiteral("..."));
    waiting.SetMessage(QStringLiteral("正在处理，请稍候..."));
    QCOMPARE(waiting.RzLabel1->text(), QStringLiteral("正在处理，请稍候..."));
}

// The limit is inclusive: exactly 50000 saves without asking, 50001 asks, and the answer then
// decides the save.
void TestLibraryCommands::saveAsksAboveTheLimit_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("saves");
    QTest::newRow("at the limit") << 50000 << false << false << true;
    QTest::newRow("above, saved") << 50001 << true << true << true;
    QTest::newRow("above, cancelled") << 50001 << false << true << false;
}

void TestLibraryCommands::saveAsksAboveTheLimit() {
    QFETCH(int, words);
    QFETCH(bool, answer);
    QFETCH(bool, asks);
    QFETCH(bool, saves);
    int id = 0;
    TLibraryWindow window([&id](TStoreFixture &store) {
        id =
            store.InsertArticle(QStringLiteral("书"), QStringLiteral("长文"), QStringLiteral("短"));
    });
    // The rows depend on the default limit, so the test fails here first if that default changes.
    QCOMPARE(window.Store.Settings().ContentMaxWordCount, 50000);
    window.Select(QStringLiteral("书/长文"));
    // Half Chinese characters, half ASCII words, a line break in the middle.
    const int half = words / 2;
    const QString text = QString(half, QChar(u'字')) + QStringLiteral("\n") +
                         QStringLiteral("w ").repeated(words - half);
    window.Form->MmText->setPlainText(text);

    // In the row at the limit no question is asked, so the queued answer goes unused.
    TMessageBoxHook::QueueAnswer(answer);
    window.Form->RzBitBtn1Click();

    QStringList expected;
    if (asks) {
        expected << QStringLiteral(
            "本篇文章超过50000字，建议您分篇保存，以优化性能。是否继续保存？");
    }
    if (saves) {
        expected << QStringLiteral("已经保存!");
    }
    QCOMPARE(window.TakeShown(), expected);
    // The seeded row counts 0, so a 0 after the click means nothing was written.
    QCOMPARE(window.Store.Value(id, QStringLiteral("WORD_COUNT")).toInt(), saves ? words : 0);
}

// The save stores the fields as typed: the title keeps its spaces, the author may be empty, and
// line breaks are stored as CRLF.
void TestLibraryCommands::saveStoresWhatWasTyped() {
    int id = 0;
    TLibraryWindow window([&id](TStoreFixture &store) {
        id =
            store.InsertArticle(QStringLiteral("书"), QStringLiteral("旧题"), QStringLiteral("旧"));
    });
    window.Select(QStringLiteral("书/旧题"));
    window.Form->EdtTitle->setText(QStringLiteral(" 新题 "));
    window.Form->EdtAuthor->setText(QString());
    window.Form->MmText->setPlainText(QStringLiteral("第一行 one\n\n第三行"));
    window.Form->RzBitBtn1Click();

    QCOMPARE(window.TakeShown(), QStringList{"已经保存!"});
    const std::optional<TStoreRow> row = window.Store.Row(id);
    QVERIFY(row.has_value());
    QCOMPARE(row->Title, QStringLiteral(" 新题 "));
    QCOMPARE(row->Author, QString());
    QCOMPARE(row->Text, QStringLiteral("第一行 one\r\n\r\n第三行"));
    // 第一行 gives 3, one gives 1 and 第三行 gives 3, for 7; the blank line counts nothing.
    QCOMPARE(row->WordCount.toInt(), 7); // the stored count follows the saved text
    // The node caption takes the untrimmed title too.
    QCOMPARE(window.Form->CurrentArticleNode()->text(0), QStringLiteral(" 新题 "));
}

// A save with only a book selected has no article to write.
void TestLibraryCommands::saveWithoutAnArticleDoesNothing() {
    TLibraryWindow window(FillTwoBooks);
    window.Select(QStringLiteral("红楼梦"));
    window.Form->RzBitBtn1Click();
    // The book left the library outside the window: the rebuild forgets it.
    window.Store.Exec(QStringLiteral("DELETE FROM EARTICLE WHERE DIR='红楼梦'"));
    window.Form->RefreshTree();
    // After the rebuild no book is current, so the rename below has nothing to act on.
    QCOMPARE(window.Form->CurrentBookNode(), nullptr);
    window.Form->EdtDir->setText(QStringLiteral("别名"));
    window.Form->RzBitBtn3Click();
    // The empty list covers both clicks: neither the save nor the rename showed anything.
    QVERIFY(window.TakeShown().isEmpty());
    QCOMPARE(window.Store.Rows(QStringLiteral("DIR='别名'")).size(), 0);
    // Only the 西游记 row is left, and no row was renamed.
    QCOMPARE(window.Store.RowCount(), 1);
}

// Renaming onto an existing book name merges the rows in the store at once, while the tree shows
// two nodes of that name until a rebuild.
void TestLibraryCommands::renameOntoAnotherBookMergesThem() {
    TLibraryWindow window(FillTwoBooks);
    window.Select(QStringLiteral("红楼梦"));
    window.Form->EdtDir->setText(QStringLiteral("西游记"));
    window.Form->RzBitBtn3Click();

    QVERIFY(window.TakeShown().isEmpty());
    QCOMPARE(window.Store.Rows(QStringLiteral("DIR='西游记'")).size(), 2);
    QCOMPARE(window.Captions(window.Root()), (QStringList{"西游记", "西游记"}));
    window.Form->RefreshTree();
    QCOMPARE(window.Captions(window.Root()), QStringList{"西游记"});
    // The rebuild groups rows by name, so the merged book holds both articles.
    QCOMPARE(window.ArticleCount(window.Root()->child(0)), 2);
}

// The article is selected first so its record is loaded before the book is renamed under it.
void TestLibraryCommands::saveAfterRenameKeepsTheNewName() {
    int id = 0;
    TLibraryWindow window([&id](TStoreFixture &store) {
        id = store.InsertArticle(QStringLiteral("旧书名"), QStringLiteral("文"),
                                 QStringLiteral("x"));
    });
    window.Select(QStringLiteral("旧书名/文"));
    window.Select(QStringLiteral("旧书名"));
    window.Form->EdtDir->setText(QStringLiteral("新书名"));
    window.Form->RzBitBtn3Click();
    QCOMPARE(window.ArticleCount(window.Node(QStringLiteral("新书名"))), 1);

    window.Select(QStringLiteral("新书名/文"));
    // The save writes the loaded record's book name, so the rename must have updated that record
    // and not only the tree.
    window.Form->RzBitBtn1Click();
    QCOMPARE(window.Store.Value(id, QStringLiteral("DIR")).toString(), QStringLiteral("新书名"));
}

void TestLibraryCommands::renameReachesEveryLoadedBookOfThatName() {
    // 红楼梦 merged into 西游记 shows two 西游记 nodes; renaming one of them renames every row
    // of that name, so both nodes and all their loaded records follow.
    TLibraryWindow window(FillTwoBooks);
    window.Select(QStringLiteral("红楼梦"));
    window.Form->EdtDir->setText(QStringLiteral("西游记"));
    window.Form->RzBitBtn3Click();
    // The second node is the original 西游记; the first is the renamed former 红楼梦.
    window.Select(window.Root()->child(1));
    window.Form->EdtDir->setText(QStringLiteral("三国"));
    window.Form->RzBitBtn3Click();

    QCOMPARE(window.Store.Rows(QStringLiteral("DIR='三国'")).size(), 2);
    QCOMPARE(window.Captions(window.Root()), (QStringList{"三国", "三国"}));
    window.Select(window.ArticleAt(window.Root()->child(0), 0));
    // This confirms that the first node really holds the former 红楼梦 article.
    QCOMPARE(window.Form->CurrentArticleNode()->text(0), QStringLiteral("第一回"));
    window.Form->RzBitBtn1Click(); // a save of the former 红楼梦 article keeps the new name
    QCOMPARE(window.Store.Rows(QStringLiteral("DIR='三国'")).size(), 2);
    QVERIFY(window.Store.Rows(QStringLiteral("DIR='西游记'")).isEmpty());
}

// A stored book already has the default name, and a new unsaved book with that same name is then
// renamed.
void TestLibraryCommands::renamingANewEmptyBookLeavesStoredRowsAlone() {
    TLibraryWindow window([](TStoreFixture &store) {
        store.InsertArticle(QStringLiteral("未命名"), QStringLiteral("旧文"), QStringLiteral("x"));
    });
    window.Form->AddDirExecute();
    window.Form->EdtDir->setText(QStringLiteral("新书"));
    window.Form->RzBitBtn3Click();

    // The rename of the unsaved book touches no row, so the stored 未命名 row and its node stay.
    QCOMPARE(window.Store.Rows(QStringLiteral("DIR='未命名'")).size(), 1);
    QCOMPARE(window.Captions(window.Root()), (QStringList{"未命名", "新书"}));
}

// The edit column names which field changes; an empty target means the root.
void TestLibraryCommands::editsAreAskedAboutBeforeLeaving_data() {
    QTest::addColumn<QString>("edit"); // title, author, text, undone or nothing
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("answer");

    QTest::newRow("text, to another article, saved") << "text"
                                                     << "红楼梦/第二回" << true;
    QTest::newRow("text, to another article, dropped") << "text"
                                                       << "红楼梦/第二回" << false;
    QTest::newRow("title, to a book, saved") << "title"
                                             << "西游记" << true;
    QTest::newRow("author, to the root, dropped") << "author"
                                                  << "" << false;
    QTest::newRow("author, to the root, saved") << "author"
                                                << "" << true;
    // Typing and then restoring the stored text leaves nothing to ask about, so the check compares
    // content, not edit history.
    QTest::newRow("typed and undone by hand") << "undone"
                                              << "红楼梦/第二回" << true;
    QTest::newRow("nothing changed") << "nothing"
                                     << "西游记" << true;
}

void TestLibraryCommands::editsAreAskedAboutBeforeLeaving() {
    QFETCH(QString, edit);
    QFETCH(QString, target);
    QFETCH(bool, answer);

    int id = 0;
    TLibraryWindow window([&id](TStoreFixture &store) {
        id = store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"),
                                 QStringLiteral("原文"));
        store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第二回"),
                            QStringLiteral("第二回的字"));
        store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("灵根孕育"));
    });
    TMainForm &form = *window.Form;
    window.Select(QStringLiteral("红楼梦/第一回"));
    // A copy of the row before leaving, for the rows where nothing may be written.
    const std::optional<TStoreRow> before = window.Store.Row(id);
    if (edit == QLatin1String("title")) {
        form.EdtTitle->setText(QStringLiteral("第一回 改"));
    } else if (edit == QLatin1String("author")) {
        form.EdtAuthor->setText(QStringLiteral("曹雪芹"));
    } else if (edit == QLatin1String("text")) {
        form.MmText->setPlainText(QStringLiteral("改过的字"));
    } else if (edit == QLatin1String("undone")) {
        form.MmText->setPlainText(QStringLiteral("改过的字"));
        form.MmText->setPlainText(QStringLiteral("原文"));
    }
    // Only real edits lead to the question; for the other rows the queued answer goes unused.
    const bool edited = edit != QLatin1String("undone") && edit != QLatin1String("nothing");

    TMessageBoxHook::QueueAnswer(answer);
    // Changing the selection is what triggers the question, before the article is left.
    window.Select(target);

    QStringList expected;
    if (edited) {
        expected << QStringLiteral("文章已修改，是否保存？");
        if (answer) {
            expected << QStringLiteral("已经保存!");
        }
    }
    QCOMPARE(window.TakeShown(), expected);
    // The move to the target happens whatever the answer.
    QCOMPARE(window.Tree()->currentItem(), window.Node(target));
    const std::optional<TStoreRow> after = window.Store.Row(id);
    if (edited && answer) {
        // A saved edit writes all three fields from the page, so the untouched fields keep their
        // seeded values: the original title, an empty author and 原文.
        QCOMPARE(after->Title, edit == QLatin1String("title") ? QStringLiteral("第一回 改")
                                                              : QStringLiteral("第一回"));
        QCOMPARE(after->Author,
                 edit == QLatin1String("author") ? QStringLiteral("曹雪芹") : QString());
        QCOMPARE(after->Text, edit == QLatin1String("text") ? QStringLiteral("改过的字")
                                                            : QStringLiteral("原文"));
    } else {
        QCOMPARE(after->Title, before->Title);
        QCOMPARE(after->Author, before->Author);
        QCOMPARE(after->Text, before->Text);
    }

    // Back on the article: what is stored, and nothing to ask when leaving it unchanged.
    QTreeWidgetItem *first =
        window.Tree()
            ->findItems(edit == QLatin1String("title") && answer ? QStringLiteral("第一回 改")
                                                                 : QStringLiteral("第一回"),
                        Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    // A saved title changes the caption, so the article is looked up under its new title only in
    // that case.
    QVERIFY(first != nullptr);
    // Coming back reloads the stored text, so dropped edits do not linger on the page.
    window.Select(first);
    QCOMPARE(form.MmText->toPlainText(), after->Text);
    window.Select(QStringLiteral("西游记"));
    // Leaving an unchanged article asks nothing, even right after a saved or dropped edit.
    QCOMPARE(window.TakeShown(), QStringList{});
}

void TestLibraryCommands::declinedLongSaveStaysOnTheArticle() {
    int id = 0;
    TLibraryWindow window([&id](TStoreFixture &store) {
        id = store.InsertArticle(QStringLiteral("书"), QStringLiteral("甲"), QStringLiteral("短"));
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("乙"), QStringLiteral("乙文"));
    });
    TMainForm &form = *window.Form;
    // Lowering the limit to 3 makes four typed characters exceed it.
    window.Store.Settings().ContentMaxWordCount = 3;
    QTreeWidgetItem *first = window.Node(QStringLiteral("书/甲"));
    window.Select(first);
    form.MmText->setPlainText(QStringLiteral("一二三四"));

    // Save, then no to the length question: the edits stay on the page.
    TMessageBoxHook::QueueAnswer(true);
    TMessageBoxHook::QueueAnswer(false);
    window.Select(QStringLiteral("书/乙"));
    QCOMPARE(window.TakeShown(),
             (QStringList{"文章已修改，是否保存？",
                          "本篇文章超过3字，建议您分篇保存，以优化性能。是否继续保存？"}));
    QCOMPARE(form.CurrentArticleNode(), first);
    QCOMPARE(window.Page(), form.BlockPage);
    QCOMPARE(form.MmText->toPlainText(), QStringLiteral("一二三四"));
    // The current item is polled while events run, because the return to the first article need
    // not be done when the selection call comes back.
    QTRY_COMPARE(window.Tree()->currentItem(), first);
    // The declined save wrote nothing, so the stored text is still the seeded one.
    QCOMPARE(window.Store.Value(id, QStringLiteral("TEXT")).toString(), QStringLiteral("短"));
}

// Each row ends the window either by the exit command or by closing it, with the answers in the
// order they are asked.
void TestLibraryCommands::endingAsksAboutEdits_data() {
    QTest::addColumn<bool>("byExitCommand");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("stored");

    const QList<bool> save{true};
    const QList<bool> drop{false};
    const QList<bool> saveButNotThatLong{true, false};
    // The edited text has five characters, within the default limit, so one answer is enough to
    // save it.
    QTest::newRow("exit, saved") << true << save << true << "改过的字啊";
    QTest::newRow("exit, dropped") << true << drop << true << "原文";
    QTest::newRow("exit, long save declined") << true << saveButNotThatLong << false << "原文";
    QTest::newRow("close button, saved") << false << save << true << "改过的字啊";
    QTest::newRow("close button, long save declined")
        << false << saveButNotThatLong << false << "原文";
}

void TestLibraryCommands::endingAsksAboutEdits() {
    QFETCH(bool, byExitCommand);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, ends);
    QFETCH(QString, stored);

    int id = 0;
    TLibraryWindow window([&id](TStoreFixture &store) {
        id =
            store.InsertArticle(QStringLiteral("书"), QStringLiteral("甲"), QStringLiteral("原文"));
    });
    TMainForm &form = *window.Form;
    window.Select(QStringLiteral("书/甲"));
    form.MmText->setPlainText(QStringLiteral("改过的字啊"));
    // Only rows with a second answer need the length question, so only they lower the limit; five
    // characters then exceed 3.
    if (answers.size() > 1) {
        window.Store.Settings().ContentMaxWordCount = 3;
    }
    for (bool answer : answers) {
        TMessageBoxHook::QueueAnswer(answer);
    }

    // A zero-delay timer makes the exit run inside the event loop started just below, not before
    // it.
    QTimer::singleShot(0, &form, [&] {
        if (byExitCommand) {
            form.ExitAction->trigger();
        } else {
            form.close();
        }
    });
    // The guard time is long when the window should end and short when it should stay open.
    QCOMPARE(ExecUntilQuitOrGuard(ends ? 5000 : 300), ends ? 0 : 7);
    QCOMPARE(form.isVisible(), !ends);
    // Whatever follows, the first question is always about the edited article.
    QCOMPARE(window.TakeShown().value(0), QStringLiteral("文章已修改，是否保存？"));
    QCOMPARE(window.Store.Value(id, QStringLiteral("TEXT")).toString(), stored);
}

// Each CJK character and each full-width mark counts one, and each ASCII word counts one.
void TestLibraryCommands::wordCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    // Hello and world give 2, 你好世界 gives 4, and the full-width comma and exclamation mark give 2,
    // for 8.
    QTest::newRow("words, characters, full-width marks") << "Hello world 你好，世界！" << 8;
    QTest::newRow("letters and digits run together") << "abc123" << 1;
    QTest::newRow("ASCII punctuation splits") << "a-b" << 2;
    QTest::newRow("line breaks and spaces count nothing") << " \n\n  " << 0;
}

void TestLibraryCommands::wordCount() {
    QFETCH(QString, text);
    QFETCH(int, count);
    TLibraryWindow window;
    window.Form->MmText->setPlainText(text);
    // The word-count button reports its total in a message rather than changing the text.
    window.Form->RzToolbarButton7Click();
    QCOMPARE(window.TakeShown(), QStringList{QStringLiteral("共%1个字").arg(count)});
}

// A line made only of spaces, tabs or control characters counts as blank; full-width spaces count
// as content.
void TestLibraryCommands::removeBlankLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty and space lines") << "a\n\n   \nb"
                                           << "a\nb";
    QTest::newRow("a tab line") << "a\n\t\nb"
                                << "a\nb";
    QTest::newRow("control characters") << "a\n\x01 \x1f\nb"
                                        << "a\nb";
    QTest::newRow("full-width spaces stay") << "a\n\u3000\u3000\nb"
                                            << "a\n\u3000\u3000\nb";
    QTest::newRow("own spaces of a line stay") << "  a  \n \nb "
                                               << "  a  \nb ";
    QTest::newRow("blank at both ends") << "\n a\n"
                                        << " a\n";
    // The final line break is kept, while blank lines before it are removed.
    QTest::newRow("final line break stays") << "a\n\nb\n"
                                            << "a\nb\n";
    QTest::newRow("blank lines before the final break") << "a\n\n \n"
                                                        << "a\n";
    // A text made only of blank lines becomes empty.
    QTest::newRow("nothing but blank lines") << "\n \n\t\n"
                                             << "";
    QTest::newRow("nothing to remove") << "a\nb"
                                       << "a\nb";
}

void TestLibraryCommands::removeBlankLines() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TLibraryWindow window;
    QPlainTextEdit *memo = window.Form->MmText;
    memo->setPlainText(text);
    window.Form->RzToolbarButton6Click();
    QCOMPARE(memo->toPlainText(), expected);
    // Undo is only checked when something was removed, and the whole removal must come back in a
    // single step.
    if (text != expected) {
        // One undo brings the blank lines back.
        window.Form->EditUndoCmdExecute();
        QCOMPARE(memo->toPlainText(), text);
    }
}

void TestLibraryCommands::wrappingSwitches() {
    TLibraryWindow window;
    QPlainTextEdit *memo = window.Form->MmText;
    // Lines wrap at the widget width from the start.
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    window.Form->RzToolbarButton2Click();
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Without wrapping, the horizontal scroll bar is always shown; switching back hides it again.
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    window.Form->RzToolbarButton2Click();
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Cut, paste, undo and copy act on the article editor and the system clipboard.
void TestLibraryCommands::clipboardAndUndo() {
    TLibraryWindow window;
    QPlainTextEdit *memo = window.Form->MmText;
    memo->setPlainText(QStringLiteral("剪贴"));
    memo->selectAll();
    window.Form->EditCutCmdExecute();
    QCOMPARE(memo->toPlainText(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("剪贴"));
    window.Form->EditPasteCmdExecute();
    window.Form->EditPasteCmdExecute();
    QCOMPARE(memo->toPlainText(), QStringLiteral("剪贴剪贴"));
    // Only the second paste is undone, so each paste is its own undo step.
    window.Form->EditUndoCmdExecute();
    QCOMPARE(memo->toPlainText(), QStringLiteral("剪贴"));
    memo->selectAll();
    // The clipboard is cleared first, so the check below shows the copy really wrote it.
    QApplication::clipboard()->clear();
    window.Form->EditCopyCmdExecute();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("剪贴"));
}

// Builds the application object and runs every test slot of the class in declaration order.
QTEST_MAIN(TestLibraryCommands)
#include "test_library_commands.moc"
