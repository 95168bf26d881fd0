// The library tree: filling it, the pages of the selected node, the check boxes and the
// checked articles.
#include "app/CheckCascade.h"
#include "app/Const.h"
#include "support/ReadOnlyPlace.h"
#include "test_library_window.h"
#include "util/Errors.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

namespace {

// Two books, their articles met in this order: 红楼梦 first, although its second article
// comes after 西游记's.
void FillTwoBooks(TStoreFixture &store) {
    // The third insert gives 红楼梦 three articles, so the counts expected later are 2 books, 4
    // articles and 3 in 红楼梦. The texts are what the article page must show back.
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"),
                        QStringLiteral("甄士隐梦幻识通灵"));
    store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("灵根孕育"),
                        QStringLiteral("诗曰"));
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第二回"),
                        QStringLiteral("贾夫人仙逝扬州城"));
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第三回"),
                        QStringLiteral("托内兄如海荐西宾"));
}

// One letter per check state. Unchecked breaks out of the switch to the shared return, so each
// state yields a letter.
QString StateName(Qt::CheckState state) {
    switch (state) {
    case Qt::Checked:
        return QStringLiteral("C");
    case Qt::PartiallyChecked:
        return QStringLiteral("P");
    case Qt::Unchecked:
        break;
    }
    return QStringLiteral("U");
}

// The states of root, 红楼梦, 西游记 as letters: "P C U".
QString States(const TLibraryWindow &window) {
    // The check box lives in column 0, so that column's state is read for each of the three nodes.
    return QStringList{StateName(window.Root()->checkState(0)),
                       StateName(window.Node(QStringLiteral("红楼梦"))->checkState(0)),
                       StateName(window.Node(QStringLiteral("西游记"))->checkState(0))}
        .join(QLatin1Char(' '));
}

// Where a click lands on a node's check box.
QPoint CheckBoxCentre(QTreeWidget *tree, QTreeWidgetItem *node) {
    // Builds the style option for an item with a check box, text and icon inside the node's visual
    // rectangle, then asks the tree's style for the indicator's rectangle. The node must be
    // visible, as in an expanded tree, for its rectangle to be on screen.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(node);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                      QStyleOptionViewItem::HasDecoration;
    option.decorationSize = tree->iconSize();
    option.text = node->text(0);
    return tree->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree)
        .center();
}

// Whether anything but the tree's background is drawn on a stretch of the picture.
bool DrawnOn(const QImage &picture, const QPoint &from, const QPoint &to) {
    // The bottom-left pixel is taken as the tree's background colour.
    const QRgb background = picture.pixel(0, picture.height() - 1);
    // Walks the longer axis one pixel per step: from (100, 10) to (100, 25) gives 15 steps and
    // checks 16 points.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    for (int i = 0; i <= steps; ++i) {
        // Integer steps along the segment. max(steps, 1) keeps the division away from zero when
        // from and to are the same point, and then only that point is checked.
        const QPoint at = from + (to - from) * i / std::max(steps, 1);
        // Points outside the picture are skipped rather than read.
        if (picture.valid(at) && picture.pixel(at) != background) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestLibraryTree : public QObject {
    Q_OBJECT

private slots:
    void emptyLibraryShowsTheRootAlone();
    void treeFollowsTheLibrary();
    void selectionShowsThePageOfTheNode();
    void selectingAnArticleAgainReadsItsTextAgain();
    void checkBoxesCascade_data();
    void checkBoxesCascade();
    void clickOnAPartialBookChecksIt();
    void rebuildForgetsChecksButKeepsThePlace();
    void failedRebuildKeepsTheOldTree();
    void readOnlyLibraryIsShownWithoutWriting_data();
    void readOnlyLibraryIsShownWithoutWriting();

    void failedTextReadKeepsThePage_data();
    void failedTextReadKeepsThePage();
    void failedSelectionIsReportedAndTheWindowGoesOn();
    void linesJoinTheNodes_data();
    void linesJoinTheNodes();
};

// With no rows the tree holds only the root, the summary page is shown and both counts read zero.
void TestLibraryTree::emptyLibraryShowsTheRootAlone() {
    TLibraryWindow window;
    QCOMPARE(window.Tree()->topLevelItemCount(), 1);
    QCOMPARE(window.Root()->text(0), QStringLiteral("我的书籍"));
    QCOMPARE(window.Root()->childCount(), 0);
    QCOMPARE(window.Page(), window.Form->MyBookPage);
    QCOMPARE(window.Form->LbDirCount->text(), QStringLiteral("0本"));
    QCOMPARE(window.Form->LbBlockCount->text(), QStringLiteral("0篇"));
    QVERIFY(window.Form->GetCheckedArticles().isEmpty());
}

// Articles inserted out of book order still land under their own books, in insert order within
// each book, and the counts cover all books.
void TestLibraryTree::treeFollowsTheLibrary() {
    TLibraryWindow window(FillTwoBooks);
    QCOMPARE(window.Captions(window.Root()), (QStringList{"红楼梦", "西游记"}));
    QCOMPARE(window.Captions(window.Node(QStringLiteral("红楼梦"))),
             (QStringList{"第一回", "第二回", "第三回"}));
    QCOMPARE(window.Captions(window.Node(QStringLiteral("西游记"))), QStringList{"灵根孕育"});
    QCOMPARE(window.Form->LbDirCount->text(), QStringLiteral("2本"));
    QCOMPARE(window.Form->LbBlockCount->text(), QStringLiteral("4篇"));

    // Collapsed, every node unchecked, pointing at the loaded records.
    QVERIFY(!window.Root()->isExpanded());
    // A fresh tree starts with nothing ticked.
    QCOMPARE(States(window), QStringLiteral("U U U"));
    // The form keeps one record per book, two here.
    const TBookList *books = window.Form->Books();
    QCOMPARE(books->Count(), 2);
    QCOMPARE(window.Node(QStringLiteral("西游记/灵根孕育"))->checkState(0), Qt::Unchecked);

    // Captions are not edited in place; levels are indented by 40 pixels.
    QCOMPARE(window.Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(window.Tree()->indentation(), 40);
    // Icons are 18 by 18 pixels. The loop checks one node per level, and the empty path is the
    // root.
    QCOMPARE(window.Tree()->iconSize(), QSize(18, 18));
    for (const char *path : {"", "红楼梦", "红楼梦/第一回"}) {
        QVERIFY2(!window.Node(QString::fromUtf8(path))->icon(0).isNull(), path);
    }
}

// A book shows its page with its name and article count, and an article shows its page with title
// and text. Each selection also sets the remembered book or article node.
void TestLibraryTree::selectionShowsThePageOfTheNode() {
    TLibraryWindow window(FillTwoBooks);
    TMainForm &form = *window.Form;

    window.Select(QStringLiteral("红楼梦"));
    QCOMPARE(window.Page(), form.DirPage);
    QCOMPARE(form.EdtDir->text(), QStringLiteral("红楼梦"));
    QCOMPARE(form.LbBlockCount2->text(), QStringLiteral("3篇"));
    QCOMPARE(form.LbTip->text(), QString());
    QCOMPARE(form.CurrentBookNode(), window.Node(QStringLiteral("红楼梦")));

    window.Select(QStringLiteral("红楼梦/第二回"));
    QCOMPARE(window.Page(), form.BlockPage);
    QCOMPARE(form.EdtTitle->text(), QStringLiteral("第二回"));
    QCOMPARE(form.MmText->toPlainText(), QStringLiteral("贾夫人仙逝扬州城"));
    QCOMPARE(form.CurrentArticleNode(), window.Node(QStringLiteral("红楼梦/第二回")));

    // The root shows the summary; the remembered book and article stay.
    window.Select(window.Root());
    QCOMPARE(window.Page(), form.MyBookPage);
    QCOMPARE(form.CurrentBookNode(), window.Node(QStringLiteral("红楼梦")));
    QCOMPARE(form.CurrentArticleNode(), window.Node(QStringLiteral("红楼梦/第二回")));
}

void TestLibraryTree::selectingAnArticleAgainReadsItsTextAgain() {
    int id = 0;
    // The first article's id is kept so the update below can address that row.
    TLibraryWindow window([&id](TStoreFixture &store) {
        id =
            store.InsertArticle(QStringLiteral("书"), QStringLiteral("文"), QStringLiteral("旧的"));
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("别的"), QStringLiteral("x"));
    });
    window.Select(QStringLiteral("书/文"));
    // An unsaved edit, which the reselection below must not keep.
    window.Form->MmText->setPlainText(QStringLiteral("没保存的修改"));
    // The stored text changes behind the window, with CRLF line ends and a final line break.
    window.Store.Exec(
        QStringLiteral("UPDATE EARTICLE SET [TEXT]='新的\r\n第二行\r\n' WHERE ID=%1").arg(id));

    window.Select(QStringLiteral("书/别的"));
    window.Select(QStringLiteral("书/文"));
    // Reading back turns "新的\r\n第二行\r\n" into 新的, a line break and 第二行: CRLF becomes LF, the final
    // break is gone, and the edit made in the box is replaced.
    QCOMPARE(window.Form->MmText->toPlainText(), QStringLiteral("新的\n第二行"));
}

// Toggles are paths applied in order, and the empty path is the root. The states give root, 红楼梦
// and 西游记 as C, P or U.
void TestLibraryTree::checkBoxesCascade_data() {
    QTest::addColumn<QStringList>("toggles");
    QTest::addColumn<QString>("states");      // root, 红楼梦, 西游记
    QTest::addColumn<QStringList>("checked"); // GetCheckedArticles, in tree order

    const QStringList all{"第一回", "第二回", "第三回", "灵根孕育"};
    // Toggling the root cascades down to every book and article.
    QTest::newRow("root checks everything") << QStringList{""} << "C C C" << all;
    QTest::newRow("root twice clears everything")
        << QStringList{"", ""} << "U U U" << QStringList{};
    QTest::newRow("a book checks its articles")
        << QStringList{"红楼梦"} << "P C U" << QStringList{"第一回", "第二回", "第三回"};
    QTest::newRow("one article of a book")
        << QStringList{"红楼梦/第二回"} << "P P U" << QStringList{"第二回"};
    QTest::newRow("every article of a book checks the book")
        << QStringList{"红楼梦/第一回", "红楼梦/第二回", "红楼梦/第三回"} << "P C U"
        << QStringList{"第一回", "第二回", "第三回"};
    QTest::newRow("the only article of a book")
        << QStringList{"西游记/灵根孕育"} << "P U C" << QStringList{"灵根孕育"};
    // Toggling a partly checked book checks all its articles rather than clearing them.
    QTest::newRow("a partial book becomes checked")
        << QStringList{"红楼梦/第一回", "红楼梦"} << "P C U"
        << QStringList{"第一回", "第二回", "第三回"};
    // Under a checked root, unticking 第三回 makes 红楼梦 partial and therefore the root partial, while
    // 西游记 stays checked.
    QTest::newRow("an article unchecked under a checked root")
        << QStringList{"", "红楼梦/第三回"} << "P P C"
        << QStringList{"第一回", "第二回", "灵根孕育"};
    QTest::newRow("a partial root becomes checked") << QStringList{"西游记", ""} << "C C C" << all;
    // Unchecking the last checked article clears its book and the root as well.
    QTest::newRow("last checked article unchecked")
        << QStringList{"西游记/灵根孕育", "西游记/灵根孕育"} << "U U U" << QStringList{};
}

void TestLibraryTree::checkBoxesCascade() {
    QFETCH(QStringList, toggles);
    QFETCH(QString, states);
    QFETCH(QStringList, checked);

    TLibraryWindow window(FillTwoBooks);
    for (const QString &path : toggles) {
        window.Toggle(path);
    }
    QCOMPARE(States(window), states);
    QCOMPARE(window.CheckedTitles(), checked);
}

void TestLibraryTree::clickOnAPartialBookChecksIt() {
    TLibraryWindow window(FillTwoBooks);
    // The tree must be shown before points in it can be clicked.
    QVERIFY(QTest::qWaitForWindowExposed(window.Form.get()));
    // Expanded so the article rows have visual rectangles to click.
    window.Tree()->expandAll();
    QTreeWidgetItem *book = window.Node(QStringLiteral("红楼梦"));
    QTreeWidgetItem *article = window.Node(QStringLiteral("红楼梦/第一回"));

    // A real click on the indicator goes through the view's own mouse handling: the article
    // becomes checked and its book partial.
    QTest::mouseClick(window.Tree()->viewport(), Qt::LeftButton, {},
                      CheckBoxCentre(window.Tree(), article));
    QCOMPARE(article->checkState(0), Qt::Checked);
    QCOMPARE(book->checkState(0), Qt::PartiallyChecked);

    // Clicking the partial book checks it, and with it all three articles.
    QTest::mouseClick(window.Tree()->viewport(), Qt::LeftButton, {},
                      CheckBoxCentre(window.Tree(), book));
    QCOMPARE(book->checkState(0), Qt::Checked);
    QCOMPARE(window.CheckedTitles(), (QStringList{"第一回", "第二回", "第三回"}));
}

void TestLibraryTree::rebuildForgetsChecksButKeepsThePlace() {
    TLibraryWindow window(FillTwoBooks);
    window.Select(QStringLiteral("红楼梦"));
    window.Toggle(QStringLiteral("西游记/灵根孕育"));
    window.Root()->setExpanded(true);

    // RefreshTree builds new nodes. The ticks go back to unchecked, while the root's expansion and
    // the remembered nodes carry over.
    window.Form->RefreshTree();
    QCOMPARE(States(window), QStringLiteral("U U U"));
    QVERIFY(window.Root()->isExpanded());
    // The remembered book and article are the new nodes of the same records.
    QCOMPARE(window.Form->CurrentBookNode(), window.Node(QStringLiteral("红楼梦")));
    QCOMPARE(window.Form->CurrentArticleNode(), window.Node(QStringLiteral("西游记/灵根孕育")));
    // After the rebuild, the current item is the toggled article, not the book selected before it.
    QCOMPARE(window.Tree()->currentItem(), window.Node(QStringLiteral("西游记/灵根孕育")));
}

void TestLibraryTree::failedRebuildKeepsTheOldTree() {
    TLibraryWindow window(FillTwoBooks);
    window.Toggle(QStringLiteral("红楼梦/第一回"));
    window.Select(QStringLiteral("红楼梦/第二回"));
    const TBookList *books = window.Form->Books();

    // With the database removed, RefreshTree throws EDatabaseError instead of returning.
    window.Store.RemoveDatabase();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, window.Form->RefreshTree());

    // The old list and its nodes stay, and still work.
    QCOMPARE(window.Form->Books(), books);
    // The same Books() pointer, captions, tick and remembered article show that nothing was
    // replaced. The summary recomputed from the old list still counts 4 articles.
    QCOMPARE(window.Captions(window.Root()), (QStringList{"红楼梦", "西游记"}));
    QCOMPARE(window.CheckedTitles(), QStringList{"第一回"});
    QCOMPARE(window.Form->CurrentArticleNode(), window.Node(QStringLiteral("红楼梦/第二回")));
    window.Form->ShowLibrarySummary();
    QCOMPARE(window.Form->LbBlockCount->text(), QStringLiteral("4篇"));
}

// The read-only place is either the whole db folder or only the library file.
void TestLibraryTree::readOnlyLibraryIsShownWithoutWriting_data() {
    QTest::addColumn<QString>("readOnly");
    QTest::newRow("db folder") << "db";
    QTest::newRow("library file") << "db/Lumo.db";
}

void TestLibraryTree::readOnlyLibraryIsShownWithoutWriting() {
    QFETCH(QString, readOnly);
    TStoreFixture store;
    FillTwoBooks(store);
    store.ReleaseService();
    const QString path = QDir::toNativeSeparators(store.DatabasePath());
    // The library file's bytes before the form opens it. They are compared at the end to show that
    // nothing was written.
    const QByteArray before = store.Folder().ReadFile(QStringLiteral("db/Lumo.db"));
    // Installed before the form is built, so a notice shown while the form opens is recorded.
    TMessageBoxHook::Install();
    {
        TReadOnlyPlace place(store.AppDir(), {store.Folder().FilePath(readOnly)});
        // QSKIP returns from the test, so the hook is uninstalled first.
        if (!place.IsValid()) {
            TMessageBoxHook::Uninstall();
            QSKIP("cannot run as an unprivileged user");
        }
        TMainForm form(store.Settings());
        form.show();

        // Said once, in Chinese, with the place; the library is shown all the same.
        const QList<TMessageBoxHook::TShown> shown = TMessageBoxHook::Shown();
        // Exactly one box is expected, a notice naming read-only and the file's native path.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).Kind, TMessageBoxHook::TKind::Notice);
        QVERIFY2(shown.at(0).Text.contains(QStringLiteral("只读")), qPrintable(shown.at(0).Text));
        QVERIFY2(shown.at(0).Text.contains(path), qPrintable(shown.at(0).Text));
        QCOMPARE(form.LbDirCount->text(), QStringLiteral("2本"));
        QCOMPARE(form.LbBlockCount->text(), QStringLiteral("4篇"));

        // Each command that writes must be disabled. The message names the failing action by its
        // text.
        for (QAction *writing : {form.AddArticle, form.FileToArticle, form.DeleteArticles,
                                 form.AddDir, form.ImportArticles, form.ShowAddArticleMenu}) {
            QVERIFY2(!writing->isEnabled(), qPrintable(writing->text()));
        }
        QVERIFY(!form.suiButton1->isEnabled());
        QVERIFY(!form.suiButton2->isEnabled());
        QVERIFY(!form.RzToolbarButton6->isEnabled());
        QVERIFY(!form.EditPasteCmd->isEnabled());
        // Reading commands stay.
        QVERIFY(form.ExportArticles->isEnabled());
        QVERIFY(form.EditCopyCmd->isEnabled());

        // An article is shown and cannot be edited, so leaving it asks nothing.
        TMessageBoxHook::ClearShown();
        // Under the root, child 0 is 红楼梦. It is unfolded, then its second article, 第二回, is made
        // current.
        TreeNodes::Unfold(form.RzCheckTree1->topLevelItem(0)->child(0));
        form.RzCheckTree1->setCurrentItem(form.RzCheckTree1->topLevelItem(0)->child(0)->child(1));
        QCOMPARE(form.RzPageControl1->currentWidget(), form.BlockPage);
        QCOMPARE(form.EdtTitle->text(), QStringLiteral("第二回"));
        QCOMPARE(form.MmText->toPlainText(), QStringLiteral("贾夫人仙逝扬州城"));
        QVERIFY(form.MmText->isReadOnly());
        QVERIFY(form.EdtTitle->isReadOnly());
        QVERIFY(form.EdtAuthor->isReadOnly());
        // Typing into the read-only text changes nothing, so there is no edit to ask about when
        // leaving.
        QTest::keyClicks(form.MmText, QStringLiteral("x"));
        QCOMPARE(form.MmText->toPlainText(), QStringLiteral("贾夫人仙逝扬州城"));
        // Child 1 of the root is 西游记, and its page also shows the name read-only.
        form.RzCheckTree1->setCurrentItem(form.RzCheckTree1->topLevelItem(0)->child(1));
        QCOMPARE(form.RzPageControl1->currentWidget(), form.DirPage);
        QVERIFY(form.EdtDir->isReadOnly());
        // close() returning true means nothing held the window open, and the count after it shows
        // no question was asked.
        QVERIFY(form.close());
        QCOMPARE(TMessageBoxHook::Shown().size(), 0);
    }
    // Here the block has ended. Locals go in reverse order of construction, so the form was
    // destroyed before the place.
    TMessageBoxHook::Uninstall();
    // Identical bytes show that neither opening nor closing wrote to the library.
    QCOMPARE(store.Folder().ReadFile(QStringLiteral("db/Lumo.db")), before);
}

// The failing selection starts from an article page or from a book page. On the book page the
// remembered article may be null.
void TestLibraryTree::failedTextReadKeepsThePage_data() {
    QTest::addColumn<QString>("shown"); // the node shown before the failing selection

    QTest::newRow("from an article") << "红楼梦/第一回";
    QTest::newRow("from a book") << "红楼梦";
}

void TestLibraryTree::failedTextReadKeepsThePage() {
    QFETCH(QString, shown);
    TLibraryWindow window(FillTwoBooks);
    TMainForm &form = *window.Form;
    window.Select(shown);
    QWidget *page = window.Page();
    QTreeWidgetItem *article = form.CurrentArticleNode();

    // The library file is away for a moment: the text of 第二回 cannot be read.
    const QString path = window.Store.DatabasePath();
    // With the file renamed away, the text of 第二回 cannot be read.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
    // Called directly, the handler throws, and the remembered article and the page stay as they
    // were.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             form.RzCheckTree1Change(window.Node(QStringLiteral("红楼梦/第二回"))));
    QCOMPARE(form.CurrentArticleNode(), article);
    QCOMPARE(window.Page(), page);

    // Chosen in the tree, the failure is reported and the tree marks the shown node again.
    window.Select(QStringLiteral("红楼梦/第二回"));
    // Through the tree, the same failure becomes one box instead of an exception.
    QCOMPARE(window.TakeShown().size(), 1);
    QCOMPARE(form.CurrentArticleNode(), article);
    QCOMPARE(window.Page(), page);
    // The tree's mark may return to the shown node only after the handler has run, so this waits
    // for it.
    QTRY_COMPARE(window.Tree()->currentItem(), window.Node(shown));
    QCOMPARE(window.Tree()->selectedItems(), QList<QTreeWidgetItem *>{window.Node(shown)});

    // A click selects its node after the selection handler has run: the mark comes back too.
    QVERIFY(QTest::qWaitForWindowExposed(window.Form.get()));
    window.Tree()->expandAll();
    const QRect caption =
        window.Tree()->visualItemRect(window.Node(QStringLiteral("红楼梦/第二回")));
    // The click lands 4 pixels inside the caption's right end, on the text rather than the check
    // box.
    QTest::mouseClick(window.Tree()->viewport(), Qt::LeftButton, {},
                      QPoint(caption.right() - 4, caption.center().y()));
    QCOMPARE(window.TakeShown().size(), 1);
    QTRY_COMPARE(window.Tree()->currentItem(), window.Node(shown));
    QCOMPARE(window.Tree()->selectedItems(), QList<QTreeWidgetItem *>{window.Node(shown)});
    QCOMPARE(window.Page(), page);

    // Back in place, a save writes the shown article's own row, or nothing.
    QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
    // Saves with the file back in place. From an article page, 第一回 is written with its own text,
    // and from a book page nothing is written. Either way 第二回 keeps its text.
    form.RzBitBtn1Click();
    const QList<TStoreRow> rows = window.Store.Rows(QStringLiteral("DIR='红楼梦'"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).Title, QStringLiteral("第一回"));
    QCOMPARE(rows.at(0).Text, QStringLiteral("甄士隐梦幻识通灵"));
    QCOMPARE(rows.at(1).Title, QStringLiteral("第二回"));
    QCOMPARE(rows.at(1).Text, QStringLiteral("贾夫人仙逝扬州城"));
    // article is null when the book page was shown, and then no box is expected.
    QCOMPARE(window.TakeShown(), article != nullptr ? QStringList{"已经保存!"} : QStringList{});
}

// A read failure during a tree click is shown in an error box, and the window keeps working.
void TestLibraryTree::failedSelectionIsReportedAndTheWindowGoesOn() {
    TLibraryWindow window(FillTwoBooks);
    window.Select(QStringLiteral("红楼梦"));
    window.Store.RemoveDatabase();

    // A click in the tree reaches the error box instead of unwinding through the tree.
    window.Select(QStringLiteral("红楼梦/第二回"));
    // Exactly one box of the error kind is expected, and the book page stays.
    const QList<TMessageBoxHook::TShown> shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().Kind, TMessageBoxHook::TKind::Error);
    QCOMPARE(window.Page(), window.Form->DirPage);

    // The tree still answers: the book is shown again once selected.
    window.Select(QStringLiteral("西游记"));
    // 西游记's page is shown with its name even though the library file is gone.
    QCOMPARE(window.Page(), window.Form->DirPage);
    QCOMPARE(window.Form->EdtDir->text(), QStringLiteral("西游记"));
}

// level picks the indentation column: 0 for the root, 1 for books, 2 for articles. part picks
// which stretch of the row is examined, and drawn says whether a line is expected there.
void TestLibraryTree::linesJoinTheNodes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("level"); // the level whose column of the row is looked at
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("drawn");

    // 红楼梦 has three articles and a book after it; 西游记 is the last book.
    QTest::newRow("line on to the next article") << "红楼梦/第一回" << 2 << "below" << true;
    QTest::newRow("line up to the article before") << "红楼梦/第三回" << 2 << "above" << true;
    QTest::newRow("nothing below the last article") << "红楼梦/第三回" << 2 << "below" << false;
    QTest::newRow("line from the line to the node") << "红楼梦/第二回" << 2 << "across" << true;
    QTest::newRow("the book's line passes its articles")
        << "红楼梦/第二回" << 1 << "through" << true;
    // 西游记 is the last book, so no book line runs down through its article's row at level 1.
    QTest::newRow("no line past the last book") << "西游记/灵根孕育" << 1 << "through" << false;
}

void TestLibraryTree::linesJoinTheNodes() {
    QFETCH(QString, path);
    QFETCH(int, level);
    QFETCH(QString, part);
    QFETCH(bool, drawn);

    TLibraryWindow window(FillTwoBooks);
    QVERIFY(QTest::qWaitForWindowExposed(window.Form.get()));
    window.Tree()->expandAll();
    // One picture of the expanded tree's viewport, which DrawnOn then examines.
    const QImage picture = window.Tree()->viewport()->grab().toImage();

    // The column of a level: one indentation wide, the root's first.
    const int indent = window.Tree()->indentation();
    const QRect row = window.Tree()->visualItemRect(window.Node(path));
    // With the 40-pixel indentation, level 2 gives x = 100 and level 1 gives x = 60.
    const int middle = level * indent + indent / 2;
    const int centre = row.center().y();
    QPoint from;
    QPoint to;
    if (part == QLatin1String("below")) {
        // below: from just under the row's centre down to its bottom edge.
        from = {middle, centre + 1};
        to = {middle, row.bottom()};
    } else if (part == QLatin1String("above")) {
        from = {middle, row.top()};
        to = {middle, centre - 1};
    } else if (part == QLatin1String("across")) {
        from = {middle + 1, centre};
        // across: from just right of the column's middle to its right edge, at the row's centre.
        // At level 2 that is x = 101 to 119.
        to = {(level + 1) * indent - 1, centre};
    } else {
        // through: the whole height of the row in the column, where a parent's line would pass its
        // children.
        from = {middle, row.top()};
        to = {middle, row.bottom()};
    }
    QCOMPARE(DrawnOn(picture, from, to), drawn);
}

QTEST_MAIN(TestLibraryTree)
#include "test_library_tree.moc"
