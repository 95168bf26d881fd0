// Files dropped on the library tree: text files and folders imported into the book they land on
// through the batch import window, packages through the package import window.
#include "ImportFixture.h"

#include "PackageFixtures.h"
#include "app/TreeFileDrop.h"
#include "app/test_library_window.h"
#include "textimport/FileLoaderForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString Book = QStringLiteral("唐诗");
const QString OtherBook = QStringLiteral("宋词");
const QString Poem = QStringLiteral("春眠不觉晓，处处闻啼鸟。\n夜来风雨声，花落知多少。");
const QString Verse = QStringLiteral("床前明月光，疑是地上霜。\n举头望明月，低头思故乡。");

QList<QUrl> Urls(const QStringList &paths) {
    QList<QUrl> urls;
    for (const QString &path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

// The window on an import fixture's library (with the text loader), two books of one article.
class TDropWindow {
public:
    // The articles are inserted before the form is made, so the tree the form builds already holds
    // both books. The hook goes in first, so any box the form raises, even while it is being
    // built, reaches the hook instead of the screen.
    TDropWindow() {
        TMessageBoxHook::Install();
        Fixture.Store.InsertArticle(Book, QStringLiteral("旧诗"), QStringLiteral("旧"));
        Fixture.Store.InsertArticle(OtherBook, QStringLiteral("旧词"), QStringLiteral("旧"));
        Form = std::make_unique<TMainForm>(Fixture.Store.Settings());
        Form->show();
        // The books are children of the first top-level item. Each one is unfolded, then
        // everything is expanded, so that visualItemRect gives a real rectangle for every book and
        // article that PointOf is asked about.
        QTreeWidgetItem *root = Form->RzCheckTree1->topLevelItem(0);
        for (int b = 0; b < root->childCount(); ++b) {
            TreeNodes::Unfold(root->child(b));
        }
        Form->RzCheckTree1->expandAll();
    }
    // The form is closed before the hook is removed, so a box raised while the window goes away
    // still reaches the hook.
    ~TDropWindow() {
        Form.reset();
        TMessageBoxHook::Uninstall();
    }

    // Searches every level for an exact caption and returns the first match. QList::value(0) on an
    // empty result gives a null pointer, so an unknown caption yields nullptr, which PointOf
    // treats as empty space.
    QTreeWidgetItem *Node(const QString &caption) const {
        const QList<QTreeWidgetItem *> found =
            Form->RzCheckTree1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }

    // Where a node is drawn in the tree's viewport; the bottom corner (empty space) for none.
    QPoint PointOf(const QTreeWidgetItem *node) const {
        QTreeWidget *tree = Form->RzCheckTree1;
        if (node == nullptr) {
            // Two pixels in from the viewport's bottom-right corner, a spot the few rows of this
            // tree do not reach.
            return QPoint(tree->viewport()->width() - 2, tree->viewport()->height() - 2);
        }
        return tree->visualItemRect(node).center();
    }

    // Drags the paths over the tree to the point; true when the tree would take them.
    bool DragOver(const QStringList &paths, const QPoint &at) const {
        // The mime data lives on the stack, which is enough because sendEvent delivers the event
        // before it returns.
        QMimeData data;
        data.setUrls(Urls(paths));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form->RzCheckTree1->viewport(), &enter);
        return enter.isAccepted();
    }

    // Drags the paths to the point and drops them there, then lets the drop's work run (its
    // windows end by themselves, or by the test's watch).
    bool Drop(const QStringList &paths, const QPoint &at) const {
        // The drag is entered, moved and then dropped, in the order a real drag follows. Only the
        // drop's own acceptance is returned.
        DragOver(paths, at);
        QMimeData data;
        data.setUrls(Urls(paths));
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form->RzCheckTree1->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form->RzCheckTree1->viewport(), &drop);
        // Lets the work the drop queued run before the results are checked.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    // Gives an empty list when no node has the book's caption.
    QStringList Titles(const QString &book) const {
        QStringList titles;
        if (QTreeWidgetItem *node = Node(book)) {
            TreeNodes::Unfold(node); // a new book comes folded
            for (int i = 0; i < node->childCount(); ++i) {
                titles << node->child(i)->text(0);
            }
        }
        return titles;
    }

    // Declared before Form, so the fixture is built first and Form can be made from its store's
    // settings.
    TImportFixture Fixture;
    std::unique_ptr<TMainForm> Form;
};

} // namespace

class TestTreeDrop : public QObject {
    Q_OBJECT

private slots:
    void droppedFilesAreSortedByKind();
    void dragIsTakenOnlyWithSomethingToImport_data();
    void dragIsTakenOnlyWithSomethingToImport();
    void textsDroppedOnABookAreImportedIntoIt_data();
    void textsDroppedOnABookAreImportedIntoIt();
    void textsDroppedOnEmptySpaceAskForTheBook();
    void packageDroppedOnTheTreeIsImported();
};

// Extensions match in any case, as with "a.TXT" and "b.Eap". A folder counts as texts. Texts keep
// the drop order, here the text before the folder. The .doc file, the http URL and the missing
// file are left out of both lists.
void TestTreeDrop::droppedFilesAreSortedByKind() {
    TImportFixture fixture;
    const QString text = fixture.Write(QStringLiteral("a.TXT"), Encode("UTF-8", Poem));
    const QString package = fixture.Write(QStringLiteral("b.Eap"), "x");
    const QString other = fixture.Write(QStringLiteral("c.doc"), "x");
    const QString folder = fixture.TextFolder();
    QList<QUrl> urls = Urls({text, other, package, folder});
    // A URL that is not a local file.
    urls.append(QUrl(QStringLiteral("http://127.0.0.1/d.txt")));
    // A path inside the text folder that was never written.
    urls.append(QUrl::fromLocalFile(folder + QStringLiteral("/gone.txt")));
    const TDroppedFiles files = SortDroppedFiles(urls);
    QCOMPARE(files.Texts, (QStringList{text, folder}));
    QCOMPARE(files.Packages, QStringList{package});
}

// Names are relative to the fixture's text folder, and "sub" is the folder that holds d.txt.
void TestTreeDrop::dragIsTakenOnlyWithSomethingToImport_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a text file") << QStringList{"a.txt"} << false << true;
    QTest::newRow("a package") << QStringList{"b.eap"} << false << true;
    QTest::newRow("a folder") << QStringList{"sub"} << false << true;
    QTest::newRow("a text among others") << QStringList{"c.doc", "a.txt"} << false << true;
    QTest::newRow("nothing to import") << QStringList{"c.doc"} << false << false;
    QTest::newRow("read-only library") << QStringList{"a.txt"} << true << false;
}

void TestTreeDrop::dragIsTakenOnlyWithSomethingToImport() {
    QFETCH(QStringList, names);
    QFETCH(bool, readOnly);
    QFETCH(bool, taken);
    TDropWindow window;
    window.Fixture.Write(QStringLiteral("a.txt"), Encode("UTF-8", Poem));
    window.Fixture.Write(QStringLiteral("b.eap"), "x");
    window.Fixture.Write(QStringLiteral("c.doc"), "x");
    window.Fixture.Write(QStringLiteral("sub/d.txt"), Encode("UTF-8", Verse));
    QStringList paths;
    for (const QString &name : names) {
        paths << window.Fixture.TextFolder() + u'/' + name;
    }
    if (readOnly) {
        // What a library that can only be read does to the window's commands.
        window.Form->FileToArticle->setEnabled(false);
        window.Form->ImportArticles->setEnabled(false);
    }
    // Every row drops on the book's own row.
    const QPoint onBook = window.PointOf(window.Node(Book));
    QCOMPARE(window.Drop(paths, onBook), taken);
    // When the drop is refused, the store still holds just the two articles the window seeded, and
    // no message was shown.
    if (!taken) {
        QCOMPARE(window.Fixture.Store.RowCount(), 2);
        QVERIFY(TMessageBoxHook::TakeShownTexts().isEmpty());
    }
}

void TestTreeDrop::textsDroppedOnABookAreImportedIntoIt_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("folder");
    QTest::newRow("files on a book") << Book << false;
    // The caption of Book's existing article: a drop on an article imports into that article's
    // book.
    QTest::newRow("files on an article: its book") << QStringLiteral("旧诗") << false;
    QTest::newRow("a folder on a book") << Book << true;
}

void TestTreeDrop::textsDroppedOnABookAreImportedIntoIt() {
    QFETCH(QString, target);
    QFETCH(bool, folder);
    TDropWindow window;
    // The two texts are written in different encodings, and StoredText later requires both to come
    // back as the original text.
    const QString first = window.Fixture.Write(QStringLiteral("春晓.txt"), Encode("GBK", Poem));
    const QString second =
        window.Fixture.Write(QStringLiteral("sub/静夜思.txt"), Encode("UTF-8", Verse));
    // This file is only reached when the folder is dropped. The count of 4 (2 seeded + 2 texts)
    // shows it was not imported.
    window.Fixture.Write(QStringLiteral("sub/说明.doc"), "x");
    const QStringList dropped =
        folder ? QStringList{window.Fixture.TextFolder()} : QStringList{first, second};
    QString book;
    QTimer watch;
    // The import window runs by itself; its book is noted while it is open.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto *form = qobject_cast<TFileLoaderForm *>(QApplication::activeModalWidget())) {
            book = form->CbxDir->currentText();
        }
    });
    // The watch fires every millisecond inside the import window's own modal loop. The last book
    // it reads is the one compared afterwards.
    watch.start(1);

    QVERIFY(window.Drop(dropped, window.PointOf(window.Node(target))));

    // Even for the article target, the import window was set to the article's book.
    QCOMPARE(book, Book);
    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{"导入结束！"});
    QCOMPARE(window.Fixture.StoredText(Book, QStringLiteral("春晓")), Poem);
    QCOMPARE(window.Fixture.StoredText(Book, QStringLiteral("静夜思")), Verse);
    QCOMPARE(window.Fixture.Store.RowCount(), 4);
    // The tree was rebuilt: the new articles stand in their book, the other book untouched.
    QCOMPARE(window.Titles(Book).size(), 3);
    QVERIFY(window.Titles(Book).contains(QStringLiteral("静夜思")));
    QCOMPARE(window.Titles(OtherBook), QStringList{"旧词"});
}

void TestTreeDrop::textsDroppedOnEmptySpaceAskForTheBook() {
    TDropWindow window;
    const QString poem = window.Fixture.Write(QStringLiteral("春晓.txt"), Encode("GBK", Poem));
    // The sentinel tells a read of an empty box apart from no read at all.
    QString book = QStringLiteral("unset");
    QString folderBox;
    // Starts true, so the check that nothing ran fails if the watch never looked at the window.
    bool ran = true;
    bool seen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *form = qobject_cast<TFileLoaderForm *>(QApplication::activeModalWidget());
        // The window is inspected only once, the first time the watch finds it.
        if (form == nullptr || seen) {
            return;
        }
        seen = true;
        QCoreApplication::processEvents(); // a run that started by itself would be under way
        book = form->CbxDir->currentText();
        folderBox = form->EdtFileName->text();
        ran = form->RzListView1->topLevelItemCount() > 0 || form->Running();
        // The window is closed without importing, so the store keeps its 2 rows.
        form->reject();
    });
    watch.start(1);

    // A null node puts the drop on the tree's empty corner.
    QVERIFY(window.Drop({poem}, window.PointOf(nullptr)));

    QVERIFY(seen);
    // No book is chosen in advance when the drop did not land on one.
    QCOMPARE(book, QString());
    // The dropped file's path is put in the file name field.
    QCOMPARE(folderBox, poem);
    QVERIFY(!ran);
    QCOMPARE(window.Fixture.Store.RowCount(), 2);
}

void TestTreeDrop::packageDroppedOnTheTreeIsImported() {
    using namespace PackageFixtures;
    TDropWindow window;
    TRecord record;
    record.Title = QStringLiteral("新篇");
    record.Dir = QStringLiteral("新书");
    const QString package =
        window.Fixture.Write(QStringLiteral("包.eap"), Zlib(Document(RecordXml(record))));

    QVERIFY(window.Drop({package}, window.PointOf(window.Node(Book))));

    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{"导入完成!"});
    // The 2 seeded articles plus the package's one.
    QCOMPARE(window.Fixture.Store.RowCount(), 3);
    // The package keeps its own book, whatever it was dropped on.
    QCOMPARE(window.Titles(QStringLiteral("新书")), QStringList{"新篇"});
    QCOMPARE(window.Titles(Book), QStringList{"旧诗"});
}

QTEST_MAIN(TestTreeDrop)
#include "test_tree_drop.moc"
