// Unsaved edits of the shown article: every way of leaving it asks 保存 / 不保存 / 取消, and
// 取消 keeps the article with its edits and stops what was asked.
#include "CommandWindowSpy.h"
#include "app/FileDialog.h"
#include "test_library_window.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

// Stores three articles in two books with known text: 第一回 starts as 原文, so the stored row shows
// whether a save reached it, and 灵根孕育 sits in another book, so deleting it never touches the
// edited article.
void FillLibrary(TStoreFixture &store) {
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"), QStringLiteral("原文"));
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第二回"),
                        QStringLiteral("第二回的字"));
    store.InsertArticle(QStringLiteral("西游记"), QStringLiteral("灵根孕育"),
                        QStringLiteral("诗曰"));
}

// Typed over 第一回's text before each way out; it is four characters long, longer than the limit of
// 3 set for the declined-length answer.
const QString Edited = QStringLiteral("改过的字");

} // namespace

class TestUnsavedEdits : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void everyWayOutAsks_data();
    void everyWayOutAsks();
};

// Undoes the file dialog hook that each row installs itself, after its window is built.
void TestUnsavedEdits::cleanup() {
    TFileDialogHook::Uninstall();
}

// Crosses the ten places with the four answers, giving 40 rows named "place, answer", for example
// "delete, 取消".
void TestUnsavedEdits::everyWayOutAsks_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("answer"); // 保存, 不保存, 取消, or 保存 with the length declined

    const QStringList places{
        "another article", "a book",       "the root",       "add article", "add book",
        "delete",          "batch import", "package import", "exit",        "close button"};
    // The last answer says yes to saving but no to the length question that follows, so nothing is
    // stored and the command stops just as with 取消.
    const QStringList answers{"保存", "不保存", "取消", "保存, too long"};
    for (const QString &place : places) {
        for (const QString &answer : answers) {
            QTest::addRow("%s, %s", qPrintable(place), qPrintable(answer)) << place << answer;
        }
    }
}

void TestUnsavedEdits::everyWayOutAsks() {
    QFETCH(QString, place);
    QFETCH(QString, answer);

    TLibraryWindow window(FillLibrary);
    TMainForm &form = *window.Form;
    TFileDialogHook::Install();
    TCommandWindowSpy spy;
    // The deletion works on another book's article, ticked before the edit.
    window.Toggle(QStringLiteral("西游记/灵根孕育"));
    // Kept so that a stopped command can be checked to leave this same item current and shown.
    QTreeWidgetItem *first = window.Node(QStringLiteral("红楼梦/第一回"));
    window.Select(first);
    form.MmText->setPlainText(Edited);
    // Drops the messages shown while selecting and editing, so that `shown` later holds only what
    // leaving asked.
    window.TakeShown();

    // The deletion's own question comes before the save question, so its yes is queued first.
    if (place == QLatin1String("delete")) {
        TMessageBoxHook::QueueAnswer(true); // yes to the deletion itself
    }
    if (answer == QLatin1String("保存")) {
        TMessageBoxHook::QueueAnswer(true);
    } else if (answer == QLatin1String("不保存")) {
        TMessageBoxHook::QueueAnswer(false);
    } else if (answer == QLatin1String("取消")) {
        TMessageBoxHook::QueueAnswer(TMessageBoxAnswer::Cancel());
    } else {
        // With the limit at 3 the four-character edit is too long, so saving asks about its
        // length; the first answer is yes to saving, the second declines the length.
        window.Store.Settings().ContentMaxWordCount = 3;
        TMessageBoxHook::QueueAnswer(true);
        TMessageBoxHook::QueueAnswer(false); // no to the length question: nothing saved
    }
    // Gives the import commands a file without a real dialog; the other places never ask for one.
    TFileDialogHook::QueueAnswer(QStringLiteral("/nonexistent/文章.eap"));

    bool ended = false;
    if (place == QLatin1String("another article")) {
        window.Select(QStringLiteral("红楼梦/第二回"));
    } else if (place == QLatin1String("a book")) {
        window.Select(QStringLiteral("西游记"));
    } else if (place == QLatin1String("the root")) {
        window.Select(window.Root());
    } else if (place == QLatin1String("add article")) {
        form.AddArticleExecute();
    } else if (place == QLatin1String("add book")) {
        form.AddDirExecute();
    } else if (place == QLatin1String("delete")) {
        form.DeleteArticlesExecute();
    } else if (place == QLatin1String("batch import")) {
        form.FileToArticleExecute();
    } else if (place == QLatin1String("package import")) {
        form.ImportArticlesExecute();
    } else {
        // Exit and close are fired from inside the event loop run below, so that closing can end
        // that loop. When the command should go on, the wait is 5000 ms; when it should stop, it
        // is 300 ms, and a result of 0 counts as the loop having ended.
        QTimer::singleShot(0, &form, [&] {
            if (place == QLatin1String("exit")) {
                form.ExitAction->trigger();
            } else {
                form.close();
            }
        });
        const bool goesOn = answer == QLatin1String("保存") || answer == QLatin1String("不保存");
        ended = ExecUntilQuitOrGuard(goesOn ? 5000 : 300) == 0;
    }

    // What was asked, and what is stored.
    const QStringList shown = window.TakeShown();
    // For the deletion, index 0 holds the deletion question, so the save question is at index 1;
    // for every other place it is the first message.
    const int deleteQuestion = place == QLatin1String("delete") ? 1 : 0;
    QCOMPARE(shown.value(deleteQuestion), QStringLiteral("文章已修改，是否保存？"));
    const bool saved = answer == QLatin1String("保存");
    QCOMPARE(window.Store.Rows(QStringLiteral("TITLE='第一回'")).value(0).Text,
             saved ? Edited : QStringLiteral("原文"));

    // Whether the command went on.
    const bool goesOn = answer == QLatin1String("保存") || answer == QLatin1String("不保存");
    bool wentOn = false;
    // Going to a book or the root leaves the article page. Going to another article keeps that
    // page, so its title 第二回 shows instead whether the switch happened.
    if (place == QLatin1String("another article") || place == QLatin1String("a book") ||
        place == QLatin1String("the root")) {
        wentOn = window.Page() != form.BlockPage;
        if (place == QLatin1String("another article")) {
            wentOn = form.EdtTitle->text() == QStringLiteral("第二回");
        }
    } else if (place == QLatin1String("add article")) {
        wentOn = !window.Store.Rows(QStringLiteral("TITLE='新文章'")).isEmpty();
    } else if (place == QLatin1String("add book")) {
        wentOn = window.Node(QStringLiteral("未命名")) != nullptr;
    } else if (place == QLatin1String("delete")) {
        // The ticked article's row is gone only if the deletion ran after the question.
        wentOn = window.Store.Rows(QStringLiteral("TITLE='灵根孕育'")).isEmpty();
    } else if (place == QLatin1String("batch import")) {
        wentOn = spy.Shown.contains(QStringLiteral("TFileLoaderForm"));
    } else if (place == QLatin1String("package import")) {
        wentOn = spy.Shown.contains(QStringLiteral("TZipBreakForm"));
    } else {
        // Exit and close went on only if the loop ended and the window is hidden.
        wentOn = ended && !form.isVisible();
    }
    QCOMPARE(wentOn, goesOn);

    // Stopped: the article is still shown, with its edits, and still the save's target.
    if (!goesOn) {
        QCOMPARE(window.Page(), form.BlockPage);
        QCOMPARE(form.CurrentArticleNode(), first);
        QCOMPARE(form.EdtTitle->text(), QStringLiteral("第一回"));
        QCOMPARE(form.MmText->toPlainText(), Edited);
        // Polled, because the tree's current item can be set back only after queued events have
        // run.
        QTRY_COMPARE(window.Tree()->currentItem(), first);
        QVERIFY(form.isVisible());
        // Still edited: leaving once more asks again, and 保存 stores the edits.
        TMessageBoxHook::ClearShown();
        // Raising the limit means this save asks no length question. One yes then gives exactly
        // the save question and the notice.
        window.Store.Settings().ContentMaxWordCount = 50000;
        TMessageBoxHook::QueueAnswer(true);
        window.Select(QStringLiteral("红楼梦/第二回"));
        QCOMPARE(window.TakeShown(), (QStringList{"文章已修改，是否保存？", "已经保存!"}));
        QCOMPARE(window.Store.Rows(QStringLiteral("TITLE='第一回'")).value(0).Text, Edited);
    }
}

QTEST_MAIN(TestUnsavedEdits)
#include "test_unsaved_edits.moc"
