// The main window's keyboard: each command key from where a user presses it, Delete and
// Space only in the tree, Enter in the book name, Tab round the tree and the page, and no
// key taken twice.
#include "CommandWindowSpy.h"
#include "app/FileDialog.h"
#include "test_library_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QTimer>

#include <functional>

namespace {

// Three articles in two books. The checks in keys() rest on these texts: typing 新 before 原文 gives
// the row TEXT='新原文', and Delete at the start of 第一回 leaves 一回.
void FillLibrary(TStoreFixture &store) {
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"), QStringLiteral("原文"));
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第二回"), QStringLiteral("字"));
    store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("灵根孕育"),
                        QStringLiteral("诗曰"));
}

// What a key did, seen from outside: the window, the library, the boxes and windows shown.
struct TSeen {
    // The window under test, held by reference, so a check can read its form, tree and store after
    // the key.
    TLibraryWindow &Window;
    // Message box texts shown by the key alone, because keys() empties the window's record just
    // before the click.
    QStringList Boxes;
    // Names of the command windows that the spy recorded as shown.
    QStringList Windows;
    // File dialog requests the hook recorded since keys() installed it. A check reads their count
    // and kind.
    QList<TFileDialogRequest> FileDialogs;

    // Counts the store rows that match an SQL condition written as UTF-8. For example,
    // Rows("DIR='新西游记'") is 1 once the book is renamed.
    int Rows(const char *condition) const {
        return static_cast<int>(Window.Store.Rows(QString::fromUtf8(condition)).size());
    }
};
using TCheck = std::function<bool(const TSeen &)>;

// Turns the focus names of the data tables into widgets. Any name not matched here, such as
// "search", gives the search box. "author" is not handled, so tabGoesRoundTreeAndPage looks that
// one up itself.
QWidget *FocusTarget(const TMainForm &form, const QString &name) {
    if (name == QLatin1String("tree")) {
        return form.RzCheckTree1;
    }
    if (name == QLatin1String("title")) {
        return form.EdtTitle;
    }
    if (name == QLatin1String("text")) {
        return form.MmText;
    }
    if (name == QLatin1String("book name")) {
        return form.EdtDir;
    }
    return form.EdtSearch;
}

} // namespace

// Registers the check function type with the meta-type system, which QTest::addColumn<TCheck>
// needs in order to carry one lambda per data row.
Q_DECLARE_METATYPE(TCheck)

class TestLibraryKeys : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void keys_data();
    void keys();
    void tabGoesRoundTreeAndPage_data();
    void tabGoesRoundTreeAndPage();
    void noKeyIsTakenTwice();
};

// Runs after each test function, so the file dialog hook installed in keys() does not stay
// installed for the tests that follow.
void TestLibraryKeys::cleanup() {
    TFileDialogHook::Uninstall();
}

// Each row gives the key as QKeySequence text and the node shown first (empty means the root). It
// also gives a node ticked first (empty means none), a focus name for FocusTarget, text typed at
// the start of the focused box, and a check on what followed.
void TestLibraryKeys::keys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("selected"); // the node shown before the key
    QTest::addColumn<QString>("ticked");   // a node ticked before the key, or none
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("typed"); // typed into the focus first
    QTest::addColumn<TCheck>("check");

    // The typed 新 goes before 原文, so saving must store 新原文 and show exactly one box.
    QTest::newRow("Ctrl+S in the text saves the article")
        << "Ctrl+S"
        << "红楼梦/第一回"
        << ""
        << "text"
        << "新" << TCheck([](const TSeen &s) {
               return s.Boxes == QStringList{"已经保存!"} && s.Rows("TEXT='新原文'") == 1;
           });
    // Ctrl+S here and Enter in the next row must both rename: 西游记 with 新 typed before it becomes
    // 新西游记 in the DIR column.
    QTest::newRow("Ctrl+S in the book name renames")
        << "Ctrl+S"
        << "西游记"
        << ""
        << "book name"
        << "新" << TCheck([](const TSeen &s) { return s.Rows("DIR='新西游记'") == 1; });
    QTest::newRow("Enter in the book name renames")
        << "Return"
        << "西游记"
        << ""
        << "book name"
        << "新" << TCheck([](const TSeen &s) { return s.Rows("DIR='新西游记'") == 1; });
    // The new article goes into the selected book, and focus moves to its title.
    QTest::newRow("Ctrl+N in the tree adds an article")
        << "Ctrl+N"
        << "西游记"
        << ""
        << "tree"
        << "" << TCheck([](const TSeen &s) {
               return s.Rows("TITLE='新文章' AND DIR='西游记'") == 1 &&
                      s.Window.Form->EdtTitle->hasFocus();
           });
    // With an article shown, the new article goes into the book that holds it.
    QTest::newRow("Ctrl+N in the title adds to the article's book")
        << "Ctrl+N"
        << "红楼梦/第一回"
        << ""
        << "title"
        << ""
        << TCheck([](const TSeen &s) { return s.Rows("TITLE='新文章' AND DIR='红楼梦'") == 1; });
    QTest::newRow("Ctrl+Shift+N adds a book")
        << "Ctrl+Shift+N"
        << "红楼梦/第一回"
        << ""
        << "text"
        << "" << TCheck([](const TSeen &s) {
               return s.Window.Node(QStringLiteral("未命名")) != nullptr &&
                      s.Window.Page() == s.Window.Form->DirPage;
           });
    // Ticking 西游记 ticks its one article, so the question counts 1 article. The selected 红楼梦/第一回 is
    // not among them.
    QTest::newRow("Delete in the tree asks about the ticked")
        << "Del"
        << "红楼梦/第一回"
        << "西游记"
        << "tree"
        << "" << TCheck([](const TSeen &s) {
               return s.Boxes == QStringList{"即将删除1篇文章，是否继续？"} &&
                      s.Rows("TITLE='灵根孕育'") == 1; // the question was declined
           });
    // Same selection and tick as the row before, but in the title Delete belongs to the box. The
    // cursor sits at the start, so 第一回 loses its first character and no question is asked.
    QTest::newRow("Delete in the title deletes a character")
        << "Del"
        << "红楼梦/第一回"
        << "西游记"
        << "title"
        << "" << TCheck([](const TSeen &s) {
               return s.Boxes.isEmpty() &&
                      s.Window.Form->EdtTitle->text() == QStringLiteral("一回");
           });
    // In the text, 原文 becomes 文 the same way, with no box.
    QTest::newRow("Delete in the text deletes a character")
        << "Del"
        << "红楼梦/第一回"
        << "西游记"
        << "text"
        << "" << TCheck([](const TSeen &s) {
               return s.Boxes.isEmpty() &&
                      s.Window.Form->MmText->toPlainText() == QStringLiteral("文");
           });
    // F2 switches to the page of the shown article's book, with the name focused and selected.
    QTest::newRow("F2 on an article opens its book's name")
        << "F2"
        << "红楼梦/第一回"
        << ""
        << "tree"
        << "" << TCheck([](const TSeen &s) {
               const TMainForm &form = *s.Window.Form;
               return s.Window.Page() == form.DirPage && form.EdtDir->hasFocus() &&
                      form.EdtDir->selectedText() == QStringLiteral("红楼梦");
           });
    // With the root shown there is no book to rename, so a box asks for one.
    QTest::newRow("F2 on the root asks for a book")
        << "F2"
        << ""
        << ""
        << "tree"
        << "" << TCheck([](const TSeen &s) { return s.Boxes == QStringList{"请选择一本书！"}; });
    // Ticking a book ticks both its articles, listed in tree order, and the book itself becomes
    // fully checked.
    QTest::newRow("Space ticks a book and its articles")
        << "Space"
        << "红楼梦"
        << ""
        << "tree"
        << "" << TCheck([](const TSeen &s) {
               return s.Window.CheckedTitles() == QStringList{"第一回", "第二回"} &&
                      s.Window.Node(QStringLiteral("红楼梦"))->checkState(0) == Qt::Checked;
           });
    // Unticking the only ticked article leaves its book unchecked, not partially checked.
    QTest::newRow("Space on a ticked article unticks it")
        << "Space"
        << "西游记/灵根孕育"
        << "西游记"
        << "tree"
        << "" << TCheck([](const TSeen &s) {
               return s.Window.CheckedTitles().isEmpty() &&
                      s.Window.Node(QStringLiteral("西游记"))->checkState(0) == Qt::Unchecked;
           });
    // The space is typed at the cursor, at the start of the title, and nothing gets ticked.
    QTest::newRow("Space in the title is a space")
        << "Space"
        << "红楼梦/第一回"
        << ""
        << "title"
        << "" << TCheck([](const TSeen &s) {
               return s.Window.CheckedTitles().isEmpty() &&
                      s.Window.Form->EdtTitle->text() == QStringLiteral(" 第一回");
           });
    QTest::newRow("Ctrl+E in the title exports the ticked")
        << "Ctrl+E"
        << "红楼梦/第一回"
        << "西游记"
        << "title"
        << "" << TCheck([](const TSeen &s) {
               return s.FileDialogs.size() == 1 &&
                      s.FileDialogs.first().Kind == TFileDialogRequest::TKind::Save;
           });
    QTest::newRow("Ctrl+E with nothing ticked tells")
        << "Ctrl+E"
        << "红楼梦/第一回"
        << ""
        << "tree"
        << "" << TCheck([](const TSeen &s) {
               return s.Boxes == QStringList{"请先选择一篇或者多篇文章！"};
           });
    QTest::newRow("Ctrl+I in the search box imports a package")
        << "Ctrl+I"
        << ""
        << ""
        << "search"
        << "" << TCheck([](const TSeen &s) {
               return s.FileDialogs.size() == 1 &&
                      s.FileDialogs.first().Kind == TFileDialogRequest::TKind::Open;
           });
    // The batch import opens a separate window, which the spy sees under its class name.
    QTest::newRow("Ctrl+Shift+I opens the batch import")
        << "Ctrl+Shift+I"
        << "西游记"
        << ""
        << "tree"
        << "" << TCheck([](const TSeen &s) { return s.Windows == QStringList{"TFileLoaderForm"}; });
    QTest::newRow("Ctrl+Q in the text exits")
        << "Ctrl+Q"
        << "红楼梦/第一回"
        << ""
        << "text"
        << "" << TCheck([](const TSeen &s) { return !s.Window.Form->isVisible(); });
}

// Builds a new window per row, so every key starts from the same library and an empty record of
// boxes.
void TestLibraryKeys::keys() {
    QFETCH(QString, keys);
    QFETCH(QString, selected);
    QFETCH(QString, ticked);
    QFETCH(QString, focus);
    QFETCH(QString, typed);
    QFETCH(TCheck, check);

    TLibraryWindow window(FillLibrary);
    TMainForm &form = *window.Form;
    // Requests() returns what was recorded since this install. cleanup() uninstalls the hook after
    // the row.
    TFileDialogHook::Install();
    TCommandWindowSpy spy;
    // The form must be the active window before setFocus can give a widget focus, so the row waits
    // for activation first.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The tick comes before the selection, so the page shown is still that of the selected node.
    if (!ticked.isEmpty()) {
        window.Toggle(ticked);
    }
    window.Select(selected.isEmpty() ? window.Root() : window.Node(selected));
    QWidget *target = FocusTarget(form, focus);
    target->setFocus();
    // Focus can arrive after setFocus returns, so this waits for it.
    QTRY_VERIFY(target->hasFocus());
    // Typed at the start of the box (Chinese text does not go through QTest's key tables).
    if (auto *line = qobject_cast<QLineEdit *>(target)) {
        // home(false) moves the cursor to the start without selecting, so the key then acts at
        // position 0. For example, Space turns 第一回 into " 第一回".
        line->home(false);
        line->insert(typed);
    } else if (target == form.MmText) {
        // The text box gets the same treatment: the cursor goes to the start before the typed text
        // is inserted.
        form.MmText->moveCursor(QTextCursor::Start);
        form.MmText->insertPlainText(typed);
    }
    // Throws away the boxes shown during setup, so the next TakeShown holds only the key's boxes.
    window.TakeShown();

    // QKeySequence parses names such as "Ctrl+Shift+N" or "Del". Its first combination is split
    // into key and modifiers for keyClick.
    const QKeyCombination key = QKeySequence(keys)[0];
    // Sent to the focused widget itself, so a shortcut is resolved from where a user would press
    // it.
    QTest::keyClick(target, key.key(), key.keyboardModifiers());

    const TSeen seen{window, window.TakeShown(), spy.Shown, TFileDialogHook::Requests()};
    const QWidget *focused = QApplication::focusWidget();
    // On failure, the message shows the boxes, the windows and the focused widget's object name.
    QVERIFY2(check(seen), qPrintable(QStringLiteral("boxes: %1; windows: %2; focus: %3")
                                         .arg(seen.Boxes.join(QLatin1Char('|')),
                                              seen.Windows.join(QLatin1Char('|')),
                                              focused ? focused->objectName() : QString())));
}

// Each row lists where focus goes after each Tab from the tree. The article page has three fields
// and the book page one, and the last Tab comes back to the tree.
void TestLibraryKeys::tabGoesRoundTreeAndPage_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("round"); // the focus after each Tab, from the tree

    QTest::newRow("article") << "红楼梦/第一回" << QStringList{"title", "author", "text", "tree"};
    QTest::newRow("book") << "红楼梦" << QStringList{"book name", "tree"};
}

void TestLibraryKeys::tabGoesRoundTreeAndPage() {
    QFETCH(QString, selected);
    QFETCH(QStringList, round);

    TLibraryWindow window(FillLibrary);
    TMainForm &form = *window.Form;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The selected node decides the page, and so which fields Tab passes through.
    window.Select(selected);
    // Kept so the test can show at the end that no Tab was typed into the text.
    const QString text = form.MmText->toPlainText();

    // Names the focused widget with the data's names. Author is matched here because FocusTarget
    // lacks it. Anything else is reported by object name, or as "nothing".
    const auto focusName = [&form] {
        QWidget *focused = QApplication::focusWidget();
        for (const char *name : {"tree", "title", "author", "text", "book name"}) {
            QWidget *candidate = QLatin1String(name) == QLatin1String("author")
                                     ? form.EdtAuthor
                                     : FocusTarget(form, QString::fromLatin1(name));
            if (candidate == focused) {
                return QString::fromLatin1(name);
            }
        }
        return focused != nullptr ? focused->objectName() : QStringLiteral("nothing");
    };
    form.RzCheckTree1->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("tree"));
    for (const QString &next : round) {
        // Each Tab goes to whatever widget has focus at that moment, as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), next);
    }
    // Shift+Tab goes the other way round.
    for (qsizetype i = round.size() - 2; i >= -1; --i) {
        // The reverse walk starts at round.size() - 2 because the last entry is the tree, where
        // focus already is, and index -1 stands for the tree again. For a book, round is {book
        // name, tree}, so i = 0 expects the book name and i = -1 the tree.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), i >= 0 ? round.at(i) : QStringLiteral("tree"));
    }
    // Tab moved on and typed nothing.
    QCOMPARE(form.MmText->toPlainText(), text);
}

// Gathers every key sequence bound by the form's actions and shortcuts under its text, so a key
// bound twice ends up with two owners.
void TestLibraryKeys::noKeyIsTakenTwice() {
    TLibraryWindow window;
    QHash<QString, QStringList> owners;
    const QList<QAction *> actions = window.Form->findChildren<QAction *>();
    for (const QAction *action : actions) {
        for (const QKeySequence &key : action->shortcuts()) {
            // An action with several shortcuts counts once under each of them, listed by the
            // action's object name.
            owners[key.toString()] << action->objectName();
        }
    }
    const QList<QShortcut *> shortcuts = window.Form->findChildren<QShortcut *>();
    for (const QShortcut *shortcut : shortcuts) {
        for (const QKeySequence &key : shortcut->keys()) {
            // QShortcut objects are listed as "shortcut", so a clash still shows in the failure
            // text.
            owners[key.toString()] << QStringLiteral("shortcut");
        }
    }
    // The window's own keys are all there, each once.
    for (const char *key :
         {"Ctrl+S", "Ctrl+N", "Ctrl+Shift+N", "Del", "F2", "Ctrl+E", "Ctrl+I", "Ctrl+Shift+I",
          "Ctrl+Q", "Ctrl+F", "F3", "Ctrl+H", "Ctrl+1", "Ctrl+2"}) {
        // Each key the window answers to must be bound at least once. "Del" is the portable text
        // QKeySequence gives for Delete.
        QVERIFY2(owners.contains(QString::fromLatin1(key)), key);
    }
    // Every key found, listed above or not, must have exactly one owner. The failure names the key
    // and its owners.
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        QVERIFY2(it.value().size() == 1,
                 qPrintable(it.key() + QStringLiteral(": ") + it.value().join(QLatin1Char(' '))));
    }
}

QTEST_MAIN(TestLibraryKeys)
#include "test_library_keys.moc"
