// The training record of a reading as the host keeps it: the records a module's visits leave,
// the use rate of finished articles, going on where the last reading stopped, a library that
// can only be read, a store that fails, the article page's line, and the keyboard way in.
#include "app/GlobalManager.h"
#include "app/ReadingHistoryForm.h"
#include "app/ReadingLaunch.h"
#include "app/ReadingSummary.h"
#include "app/TreeNodes.h"
#include "comprehension/ArticleTexts.h"
#include "comprehension/ComprehensionCheck.h"
#include "reader/ReaderRecorder.h"
#include "support/ReadOnlyPlace.h"
#include "test_library_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

using ReaderRecorder::TBehaviour;

// Registers TArticleReading with Qt's meta-type system so that QList<TArticleReading> can serve as
// a QTest data column.
Q_DECLARE_METATYPE(TArticleReading)

namespace {

// Two books; the texts are the chapter couplets of two classical novels.
void FillLibrary(TStoreFixture &store) {
    // Rows get only Dir, Title and Text; no author is stored.
    const auto add = [&store](const char *dir, const char *title, const char *text) {
        TStoreRow row;
        row.Dir = QString::fromUtf8(dir);
        row.Title = QString::fromUtf8(title);
        row.Text = QString::fromUtf8(text);
        store.InsertRow(row);
    };
    add("红楼梦", "第一回", "甄士隐梦幻识通灵\r\n贾雨村风尘怀闺秀\r\n");
    add("红楼梦", "第二回", "贾夫人仙逝扬州城\r\n冷子兴演说荣国府\r\n");
    add("西游记", "灵根孕育", "诗曰：\r\n混沌未分天地乱\r\n");
}

// Tree paths in book/title form, as Select, Toggle, Node and ArticleAt take them.
const QString FirstChapter = QStringLiteral("红楼梦/第一回");
const QString SecondChapter = QStringLiteral("红楼梦/第二回");
const QString Monkey = QStringLiteral("西游记/灵根孕育");

// Articles of a third book that make a reading's list longer than a few.
constexpr int LongListExtra = 70;

QString ModuleFile(int tag) {
    return QStringLiteral("lib%1.so")
        .arg(QString::fromLatin1(ReadingLaunch::MethodOfTag(tag).ModuleBaseName));
}

// Takes the store rather than a window, so readOnlyLibraryKeepsNoRecordAndAsksNothing can install
// a module without TLibraryWindow. The old copy is removed because QFile::copy will not overwrite.
void InstallModule(const TStoreFixture &store, int tag, const char *builtModule) {
    const QString target = store.Folder().FilePath(ModuleFile(tag));
    QFile::remove(target);
    QVERIFY(QFile::copy(QString::fromUtf8(builtModule), target));
}

QPushButton *Button(const TLibraryWindow &window, int tag) {
    return tag == 0 ? window.Form->suiButton3 : window.Form->suiButton4;
}

// Returns nullptr when the path names no node, instead of passing null to TreeNodes::Article.
TArticle *ArticleAt(const TLibraryWindow &window, const QString &path) {
    QTreeWidgetItem *node = window.Node(path);
    return node != nullptr ? TreeNodes::Article(node) : nullptr;
}

const QDateTime Morning(QDate(2026, 3, 2), QTime(7, 30));

// A visit of the article at `place` in the list, `minute` minutes into the morning.
TArticleReading Visit(int place, qint64 characters, qint64 milliseconds, bool toEnd, int stop,
                      int minute = 0) {
    // Article is a place in the reading's list, not a store id. Every visit sets PaceSet to 315.
    // Example: Visit(0, 16, 3200, …) reads 16 characters in 3.2 s, which is 300 characters per
    // minute, the figure the summary line then shows.
    TArticleReading visit;
    visit.Article = place;
    visit.Started = Morning.addSecs(minute * 60);
    visit.Characters = characters;
    visit.ActiveMilliseconds = milliseconds;
    visit.PaceSet = 315;
    visit.ReadToEnd = toEnd;
    visit.StopOffset = stop;
    return visit;
}

// A record stored before the reading: an earlier reading of the article.
void StoreEarlierReading(IBlockService &service, const TArticle &article, bool toEnd, int stop,
                         int minute) {
    // Dated the day before Morning, with a fixed 8 characters in 2 seconds: 240 per minute, the
    // pace readOnlyLibraryKeepsNoRecordAndAsksNothing expects. A later minute makes a newer
    // reading.
    TReadingRecord record;
    record.Started = Morning.addDays(-1).addSecs(minute * 60);
    record.ArticleId = article.Id;
    record.Title = article.Title;
    record.Book = article.Dir;
    record.Characters = 8;
    record.ActiveSeconds = 2;
    record.PaceSet = 300;
    record.ReadToEnd = toEnd;
    record.StopOffset = stop;
    service.AddReadingRecord(record);
}

// The calls a module sees: those of the bare contract, and with the reading log attached.
const QStringList BareRun{QStringLiteral("loaded"),     QStringLiteral("GetInstance"),
                          QStringLiteral("RunReading"), QStringLiteral("GetConfig"),
                          QStringLiteral("Release 0"),  QStringLiteral("unloaded")};
// Differs from BareRun only by AttachReadingLog, which comes after loading and before GetInstance.
const QStringList LoggedRun{QStringLiteral("loaded"),      QStringLiteral("AttachReadingLog"),
                            QStringLiteral("GetInstance"), QStringLiteral("RunReading"),
                            QStringLiteral("GetConfig"),   QStringLiteral("Release 0"),
                            QStringLiteral("unloaded")};

// Keeps only the question boxes the hook recorded, dropping notices and errors.
QList<TMessageBoxHook::TShown> Questions() {
    QList<TMessageBoxHook::TShown> questions;
    for (const TMessageBoxHook::TShown &shown : TMessageBoxHook::Shown()) {
        if (shown.Kind == TMessageBoxHook::TKind::Question) {
            questions << shown;
        }
    }
    return questions;
}

} // namespace

class TestReadingRecord : public QObject {
    Q_OBJECT

private slots:
    // Before each test function, clears the recorder and makes it hand its settings back
    // unchanged.
    void init() { ReaderRecorder::Reset(TBehaviour::HandBackSame); }

    void visitsBecomeRecords_data();
    void visitsBecomeRecords();
    void moduleWithoutTheLogReadsAsBefore();
    void resume_data();
    void resume();
    void resumeBoxAnswersKeys_data();
    void resumeBoxAnswersKeys();
    void readOnlyLibraryKeepsNoRecordAndAsksNothing();
    void failedStoreIsToldOnceAndTheSettingKept();
    void moduleErrorKeepsTheRecordsMade();
    void finishedLongArticleIsCheckedAndScored();
    void summaryText_data();
    void summaryText();
    void readingKeys_data();
    void readingKeys();
    void treeKeepsTheFocusForKeys();
};

// Use rates count visits read to the end. In the third row, 第一回 is finished twice (2) and 灵根孕育 is
// left early (0). The line's pace comes from the latest visit: 16 characters in 1.6 s is 600 per
// minute. In the second row, 5 in 1.5 s is 200, with no count because nothing was finished.
void TestReadingRecord::visitsBecomeRecords_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QList<TArticleReading>>("visits");
    QTest::addColumn<QList<int>>("useRates"); // of the list's articles after the reading
    QTest::addColumn<QString>("summary");     // the page's line for the first article

    QTest::newRow("线式阅读, read to the end")
        << 0 << QStringList{} << QList<TArticleReading>{Visit(0, 16, 3200, true, 17)}
        << QList<int>{1} << "已读1次，上次 300 字/分钟";
    QTest::newRow("止移跟读, left early: recorded, not counted")
        << 1 << QStringList{} << QList<TArticleReading>{Visit(0, 5, 1500, false, 5)}
        << QList<int>{0} << "上次 200 字/分钟";
    QTest::newRow("two articles: once through, one left, the first read again")
        << 0 << QStringList{Monkey}
        << QList<TArticleReading>{Visit(0, 16, 3200, true, 17, 0), Visit(1, 4, 1000, false, 4, 1),
                                  Visit(0, 16, 1600, true, 17, 2)}
        << QList<int>{2, 0} << "已读2次，上次 600 字/分钟";
}

void TestReadingRecord::visitsBecomeRecords() {
    QFETCH(int, tag);
    QFETCH(QStringList, ticked);
    QFETCH(QList<TArticleReading>, visits);
    QFETCH(QList<int>, useRates);
    QFETCH(QString, summary);
    TLibraryWindow window(FillLibrary);
    InstallModule(window.Store, tag, MX_LOGGING_READER);
    for (const QString &path : ticked) {
        window.Toggle(path);
    }
    window.Select(FirstChapter);
    QVERIFY(window.Form->LbReadingSummary->text().isEmpty()); // never read
    QList<TArticle *> list{ArticleAt(window, FirstChapter)};
    for (const QString &path : ticked) {
        list << ArticleAt(window, path);
    }
    ReaderRecorder::PlannedVisits() = visits;

    Button(window, tag)->click();

    QCOMPARE(ReaderRecorder::Events(), LoggedRun);
    // The logging module receives one start offset per article, all 0 because nothing was read
    // before.
    QCOMPARE(ReaderRecorder::Received().StartOffsets, QList<int>(list.size(), 0));
    QVERIFY(window.TakeShown().isEmpty()); // nothing to resume, nothing failed
    QList<TReadingRecord> records = window.Form->BlockService()->GetReadingRecords();
    std::reverse(records.begin(), records.end()); // oldest first, as reported
    QCOMPARE(records.size(), visits.size());
    for (int i = 0; i < visits.size(); ++i) {
        const TArticleReading &visit = visits.at(i);
        const TReadingRecord &record = records.at(i);
        const TArticle &article = *list.at(visit.Article);
        // Each record gets a store id above 0, the method's tag, the article's id, title and book,
        // and seconds from milliseconds (for example 3200 gives 3.2). It has no comprehension
        // score.
        QVERIFY(record.Id > 0);
        QCOMPARE(record.Started, visit.Started);
        QCOMPARE(record.Method, tag);
        QCOMPARE(record.ArticleId, article.Id);
        QCOMPARE(record.Title, article.Title);
        QCOMPARE(record.Book, article.Dir);
        QCOMPARE(record.Characters, visit.Characters);
        QCOMPARE(record.ActiveSeconds, visit.ActiveMilliseconds / 1000.0);
        QCOMPARE(record.PaceSet, visit.PaceSet);
        QCOMPARE(record.ReadToEnd, visit.ReadToEnd);
        QCOMPARE(record.StopOffset, visit.StopOffset);
        QVERIFY(!record.Comprehension);
    }
    for (int i = 0; i < list.size(); ++i) {
        // Stored at once, and the tree's header and its 已读 column follow.
        QCOMPARE(window.Store.Value(list.at(i)->Id, QStringLiteral("USE_RATE")).toInt(),
                 useRates.at(i));
        QCOMPARE(list.at(i)->UseRate, useRates.at(i));
    }
    const QStringList paths = QStringList{FirstChapter} + ticked;
    // The tree's TimesRead column shows the same use rate as text.
    for (int i = 0; i < paths.size(); ++i) {
        QCOMPARE(window.Node(paths.at(i))->text(TreeNodes::TimesRead),
                 QString::number(useRates.at(i)));
    }
    QCOMPARE(window.Form->LbReadingSummary->text(), summary);
    // Shown again from the library, the line is the same.
    window.Select(SecondChapter);
    QVERIFY(window.Form->LbReadingSummary->text().isEmpty());
    window.Select(FirstChapter);
    QCOMPARE(window.Form->LbReadingSummary->text(), summary);
    // The 阅读记录 window, open during a reading, shows what it recorded.
    window.Form->ShowReadingHistory->trigger();
    window.Form->ReadingHistoryForm()->PeriodBox->setCurrentIndex(2); // 全部: these are in March
    QCOMPARE(window.Form->ReadingHistoryForm()->TableRecords().size(), visits.size());
    // A second reading while the history window is open adds one record, and the open table shows
    // it without being reopened.
    ReaderRecorder::PlannedVisits() = {visits.first()};
    Button(window, tag)->click();
    // Drains whatever the second reading showed, so no box carries over.
    window.TakeShown();
    QCOMPARE(window.Form->ReadingHistoryForm()->TableRecords().size(), visits.size() + 1);
    window.Form->ReadingHistoryForm()->close();
}

// The recording reader takes no reading log. It logs BareRun, gets no start offsets and is asked
// nothing despite the unfinished earlier reading. Its finished visit is neither recorded nor
// counted: one record (the stored one) and a use rate of 0.
void TestReadingRecord::moduleWithoutTheLogReadsAsBefore() {
    TLibraryWindow window(FillLibrary);
    InstallModule(window.Store, 0, MX_RECORDING_READER);
    TArticle *first = ArticleAt(window, FirstChapter);
    // Left unfinished last time: still no question for a module that cannot go on.
    StoreEarlierReading(*window.Form->BlockService(), *first, false, 8, 0);
    window.Select(FirstChapter);
    ReaderRecorder::PlannedVisits() = {Visit(0, 16, 3200, true, 17)};

    Button(window, 0)->click();

    QCOMPARE(ReaderRecorder::Events(), BareRun);
    QVERIFY(ReaderRecorder::Received().StartOffsets.isEmpty());
    QVERIFY(window.TakeShown().isEmpty());
    QCOMPARE(window.Form->BlockService()->GetReadingRecords().size(), 1);
    QCOMPARE(window.Store.Value(first->Id, QStringLiteral("USE_RATE")).toInt(), 0);
    QCOMPARE(first->UseRate, 0);
}

void TestReadingRecord::resume_data() {
    // Earlier readings, oldest first: (place in the list, read to the end, stop offset).
    QTest::addColumn<QList<QList<int>>>("earlier");
    QTest::addColumn<bool>("goOn");        // the answer to the question, when one is asked
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<QList<int>>("offsets");
    // Articles of a third book ticked as well: a long list finds the latest readings another
    // way than a short one, with the same answers.
    QTest::addColumn<int>("alsoTicked");

    // Adds each case twice, once plain and once with LongListExtra poems ticked. The long row's
    // name ends in the list size, for example "left halfway, 接着读, a list of 72" for 2 + 70
    // articles.
    const auto row = [](const char *name, const QList<QList<int>> &earlier, bool goOn,
                        const QString &question, const QList<int> &offsets) {
        QTest::newRow(name) << earlier << goOn << question << offsets << 0;
        QTest::addRow("%s, a list of %d", name, int(offsets.size()) + LongListExtra)
            << earlier << goOn << question << offsets << LongListExtra;
    };
    // Answering 接着读 starts 第一回 at its stop of 8, while 从头读 starts it at 0. 灵根孕育, never read,
    // starts at 0 either way.
    row("left halfway, 接着读", {{0, 0, 8}}, true,
        "《第一回》上次读到 50%（第 8 字）。\n接着上次的地方读，还是从头读？", {8, 0});
    row("left halfway, 从头读", {{0, 0, 8}}, false,
        "《第一回》上次读到 50%（第 8 字）。\n接着上次的地方读，还是从头读？", {0, 0});
    // No question is asked, and all offsets stay 0, when the latest reading was finished or
    // stopped at 0, or when its stop lies beyond the current text.
    row("read to the end last time", {{0, 1, 17}}, true, QString(), {0, 0});
    row("stopped at the start", {{0, 0, 0}}, true, QString(), {0, 0});
    row("only the latest reading counts", {{0, 0, 8}, {0, 1, 17}}, true, QString(), {0, 0});
    row("a stop past the text as it is now", {{0, 0, 40}}, true, QString(), {0, 0});
    // Both unfinished articles go into one box, and with 接着读 each starts at its own stop: 8 and 4.
    row("two articles left: one box naming both", {{0, 0, 8}, {1, 0, 4}}, true,
        "有 2 篇文章上次没有读完：\n《第一回》读到 50%（第 8 字）\n《灵根孕育》读到 30%（第 3 "
        "字）\n接着上次的地方读，还是从头读？",
        {8, 4});
}

void TestReadingRecord::resume() {
    QFETCH(QList<QList<int>>, earlier);
    QFETCH(bool, goOn);
    QFETCH(QString, question);
    QFETCH(QList<int>, offsets);
    QFETCH(int, alsoTicked);
    // The store is the usual fixture plus alsoTicked poems named 诗0, 诗1, … in book 唐诗.
    TLibraryWindow window([alsoTicked](TStoreFixture &store) {
        FillLibrary(store);
        for (int i = 0; i < alsoTicked; ++i) {
            store.InsertArticle(QStringLiteral("唐诗"), QStringLiteral("诗%1").arg(i));
        }
    });
    InstallModule(window.Store, 1, MX_LOGGING_READER);
    window.Toggle(Monkey);
    if (alsoTicked > 0) {
        window.Toggle(QStringLiteral("唐诗"));
        // An earlier reading of one of them, left unfinished, that the question leaves out:
        // its text is shorter than its stop.
        StoreEarlierReading(*window.Form->BlockService(),
                            *ArticleAt(window, QStringLiteral("唐诗/诗3")), false, 400, 0);
    }
    window.Select(FirstChapter);
    const QList<TArticle *> list{ArticleAt(window, FirstChapter), ArticleAt(window, Monkey)};
    // Earlier readings are placed at minute i + 1, so their order in the row is their age, all
    // newer than 诗3's reading at minute 0.
    for (int i = 0; i < earlier.size(); ++i) {
        const QList<int> &reading = earlier.at(i);
        StoreEarlierReading(*window.Form->BlockService(), *list.at(reading.at(0)),
                            reading.at(1) != 0, reading.at(2), i + 1);
    }
    // The answer is queued for the hooked question box and used only if a question is asked.
    TMessageBoxHook::QueueAnswer(goOn);

    Button(window, 1)->click();

    const QList<TMessageBoxHook::TShown> questions = Questions();
    QCOMPARE(questions.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QCOMPARE(questions.first().Text, question);
    }
    QCOMPARE(ReaderRecorder::Events(), LoggedRun);
    // Offsets for the two named articles come first, followed by one 0 for each ticked poem.
    QCOMPARE(ReaderRecorder::Received().StartOffsets, offsets + QList<int>(alsoTicked, 0));
}

void TestReadingRecord::resumeBoxAnswersKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("goOn");
    QTest::newRow("Enter: 接着读") << int(Qt::Key_Return) << true;
    QTest::newRow("Esc: 从头读") << int(Qt::Key_Escape) << false;
}

// The hook is removed so the real box runs. The timer reads the box's buttons and then presses the
// key in it.
void TestReadingRecord::resumeBoxAnswersKeys() {
    QFETCH(int, key);
    QFETCH(bool, goOn);
    QWidget parent;
    TMessageBoxHook::Uninstall(); // the real box
    QStringList buttons;
    QTimer::singleShot(200, [&buttons, key] {
        QWidget *box = QApplication::activeModalWidget();
        if (box == nullptr) {
            return;
        }
        for (const QPushButton *button : box->findChildren<QPushButton *>()) {
            buttons << button->text();
        }
        QTest::keyClick(box, Qt::Key(key));
    });
    // Enter picks the first choice, 接着读 (true), and Escape the second, 从头读 (false). Sorting the
    // button texts makes their on-screen order irrelevant.
    const bool answer = MessageBox::Choose(&parent, QStringLiteral("《第一回》上次读到 50%"),
                                           QStringLiteral("接着读"), QStringLiteral("从头读"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"从头读", "接着读"}));
    QCOMPARE(answer, goOn);
}

// The store and form are built by hand, so the earlier unfinished reading is stored before the
// library becomes read-only. The service is released before the database bytes are taken for
// comparison.
void TestReadingRecord::readOnlyLibraryKeepsNoRecordAndAsksNothing() {
    TStoreFixture store;
    FillLibrary(store);
    InstallModule(store, 0, MX_LOGGING_READER);
    {
        const TStoreRow first = store.Rows().value(0);
        TArticle article;
        article.Id = first.Id;
        article.Title = first.Title;
        article.Dir = first.Dir;
        StoreEarlierReading(*store.Service(), article, false, 8, 0);
    }
    store.ReleaseService();
    const QByteArray before = store.Folder().ReadFile(QStringLiteral("db/Lumo.db"));
    TMessageBoxHook::Install();
    {
        // Makes the db folder read-only for the block's duration. The test is skipped, with the
        // hook removed, when that place cannot be set up.
        TReadOnlyPlace place(store.AppDir(), {store.Folder().FilePath(QStringLiteral("db"))});
        if (!place.IsValid()) {
            TMessageBoxHook::Uninstall();
            QSKIP("cannot run as an unprivileged user");
        }
        TMainForm form(store.Settings());
        form.show();
        TMessageBoxHook::ClearShown(); // the notice that the library is read-only
        // Opens the first book and selects its first article. The summary shows the earlier
        // reading's pace: 8 characters in 2 s is 240 per minute, with no count because it was
        // unfinished.
        TreeNodes::Unfold(form.RzCheckTree1->topLevelItem(0)->child(0));
        form.RzCheckTree1->setCurrentItem(form.RzCheckTree1->topLevelItem(0)->child(0)->child(0));
        QCOMPARE(form.LbReadingSummary->text(), QStringLiteral("上次 240 字/分钟"));
        ReaderRecorder::PlannedVisits() = {Visit(0, 16, 3200, true, 17)};

        form.suiButton3->click();

        // With a read-only library, no log is attached (BareRun), nothing is asked or told, the
        // use rate stays 0, only the earlier record exists, and the database file is byte for byte
        // the same.
        QCOMPARE(ReaderRecorder::Events(), BareRun);
        QVERIFY(TMessageBoxHook::Shown().isEmpty());
        QCOMPARE(TreeNodes::Article(form.RzCheckTree1->currentItem())->UseRate, 0);
        QCOMPARE(form.BlockService()->GetReadingRecords().size(), 1);
    }
    TMessageBoxHook::Uninstall();
    QCOMPARE(store.Folder().ReadFile(QStringLiteral("db/Lumo.db")), before);
}

// The changed hand-back shows that the setting is still stored when the records are not.
void TestReadingRecord::failedStoreIsToldOnceAndTheSettingKept() {
    ReaderRecorder::Reset(TBehaviour::HandBackChanged);
    TLibraryWindow window(FillLibrary);
    InstallModule(window.Store, 0, MX_LOGGING_READER);
    window.Toggle(Monkey);
    window.Select(FirstChapter);
    // The record table is gone: every record fails, the use rate does not.
    window.Store.Exec(QStringLiteral("DROP TABLE READING_RECORD"));
    // Two finished visits, one per article. Each use rate becomes 1 although neither record can be
    // written.
    ReaderRecorder::PlannedVisits() = {Visit(0, 16, 3200, true, 17), Visit(1, 10, 2000, true, 11)};

    Button(window, 0)->click();

    QCOMPARE(ReaderRecorder::Events(), LoggedRun);
    // The failures bring one notice for the whole reading, not one per record, and the notice
    // names the table.
    const QList<TMessageBoxHook::TShown> shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().Kind, TMessageBoxHook::TKind::Notice);
    QVERIFY2(shown.first().Text.startsWith(QStringLiteral("这次阅读的记录没有全部保存下来")),
             qPrintable(shown.first().Text));
    QVERIFY2(shown.first().Text.contains(QStringLiteral("READING_RECORD")),
             qPrintable(shown.first().Text));
    QCOMPARE(window.Store.Settings().BlockConfig,
             QString::fromUtf8(ReaderRecorder::ChangedConfigUtf8));
    const TGlobalManager reread(window.Store.AppDir());
    QCOMPARE(reread.BlockConfig, QString::fromUtf8(ReaderRecorder::ChangedConfigUtf8));
    QCOMPARE(ArticleAt(window, FirstChapter)->UseRate, 1);
    QCOMPARE(ArticleAt(window, Monkey)->UseRate, 1);
}

void TestReadingRecord::moduleErrorKeepsTheRecordsMade() {
    ReaderRecorder::Reset(TBehaviour::ThrowInRunReading);
    TLibraryWindow window(FillLibrary);
    InstallModule(window.Store, 0, MX_LOGGING_READER);
    window.Select(FirstChapter);
    ReaderRecorder::PlannedVisits() = {Visit(0, 16, 3200, true, 17)};

    Button(window, 0)->click();

    // What was read before the module failed is on the disk; the error is told as before.
    const QList<TMessageBoxHook::TShown> shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().Kind, TMessageBoxHook::TKind::Error);
    QCOMPARE(shown.first().Text, QString::fromUtf8(ReaderRecorder::FailureUtf8));
    QCOMPARE(window.Form->BlockService()->GetReadingRecords().size(), 1);
    QCOMPARE(ArticleAt(window, FirstChapter)->UseRate, 1);
    QCOMPARE(window.Form->LbReadingSummary->text(), QStringLiteral("已读1次，上次 300 字/分钟"));
}

// A long article read to its end gets the check, and its score goes to that reading's record;
// an article left early, or one too short, gets none.
void TestReadingRecord::finishedLongArticleIsCheckedAndScored() {
    const QStringList manual = ArticleTexts::ManPage(QStringLiteral("bash")).mid(20, 60);
    TLibraryWindow window([&manual](TStoreFixture &store) {
        FillLibrary(store);
        TStoreRow row;
        row.Dir = QStringLiteral("手册");
        row.Title = QStringLiteral("bash");
        row.Text = manual.join(QStringLiteral("\r\n"));
        store.InsertRow(row);
    });
    InstallModule(window.Store, 1, MX_LOGGING_READER);
    window.Toggle(FirstChapter);
    window.Toggle(Monkey);
    window.Select(QStringLiteral("手册/bash"));
    // bash is finished at 900 characters in 90 s, which is 600 per minute, the PaceReached given
    // to the check. 第一回 is finished but too short, and 灵根孕育 is left early.
    ReaderRecorder::PlannedVisits() = {Visit(0, 900, 90000, true, 0, 0),
                                       Visit(1, 16, 3200, true, 17, 2),
                                       Visit(2, 4, 1000, false, 4, 3)};
    TComprehensionCheckHook::Install();
    // The hooked check answers with a score of 80.
    TComprehensionCheckHook::QueueAnswer(80);

    Button(window, 1)->click();

    const QList<TComprehensionCheckShown> checks = TComprehensionCheckHook::Records();
    TComprehensionCheckHook::Uninstall();
    QCOMPARE(checks.size(), 1); // 第一回 is too short, 灵根孕育 was left early
    QCOMPARE(checks.first().Title, QStringLiteral("bash"));
    QVERIFY(checks.first().Questions.size() >= 3);
    QCOMPARE(checks.first().PaceReached, 600.0);
    const QList<TReadingRecord> records = window.Form->BlockService()->GetReadingRecords();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.last().Title, QStringLiteral("bash")); // oldest last
    QCOMPARE(records.last().Comprehension, std::optional<int>(80));
    // The reached pace of 600 with a score of 80 gives 480.
    QCOMPARE(*records.last().EffectivePace(), 480.0);
    QVERIFY(!records.at(0).Comprehension);
    QVERIFY(!records.at(1).Comprehension);
}

void TestReadingRecord::summaryText_data() {
    QTest::addColumn<int>("timesRead");
    QTest::addColumn<bool>("hasLast");
    QTest::addColumn<qint64>("characters");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("never read") << 0 << false << qint64(0) << 0.0 << "";
    QTest::newRow("three times") << 3 << true << qint64(612) << 60.0 << "已读3次，上次 612 字/分钟";
    QTest::newRow("pace rounded up")
        << 1 << true << qint64(10193) << 1000.0 << "已读1次，上次 612 字/分钟";
    QTest::newRow("pace rounded down")
        << 1 << true << qint64(10187) << 1000.0 << "已读1次，上次 611 字/分钟";
    QTest::newRow("never to the end") << 0 << true << qint64(150) << 30.0 << "上次 300 字/分钟";
    QTest::newRow("counted before records were kept")
        << 4 << false << qint64(0) << 0.0 << "已读4次";
}

void TestReadingRecord::summaryText() {
    QFETCH(int, timesRead);
    QFETCH(bool, hasLast);
    QFETCH(qint64, characters);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    std::optional<TReadingRecord> last;
    if (hasLast) {
        last.emplace();
        last->Characters = characters;
        last->ActiveSeconds = seconds;
    }
    // ReadingSummaryText is called directly with no window, so only its formatting is checked.
    QCOMPARE(ReadingSummaryText(timesRead, last), text);
}

void TestReadingRecord::readingKeys_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyName");
    QTest::newRow("线式阅读") << 0 << int(Qt::Key_1) << "Ctrl+1";
    QTest::newRow("止移跟读") << 1 << int(Qt::Key_2) << "Ctrl+2";
}

// Each button's tooltip names its own shortcut and not the other's.
void TestReadingRecord::readingKeys() {
    QFETCH(int, tag);
    QFETCH(int, key);
    QFETCH(QString, keyName);
    TLibraryWindow window(FillLibrary);
    window.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.Form.get()));
    InstallModule(window.Store, tag, MX_RECORDING_READER);
    QVERIFY(Button(window, tag)->toolTip().contains(keyName));
    QVERIFY(!Button(window, 1 - tag)->toolTip().contains(keyName));

    // A book shown: the key does nothing.
    window.Select(QStringLiteral("红楼梦"));
    // With a book selected the shortcut starts nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
    QVERIFY(ReaderRecorder::Events().isEmpty());

    // An article shown, the focus in its title (as after a click): the key reads it.
    window.Select(SecondChapter);
    // The shortcut also works with the focus in the title editor.
    window.Form->EdtTitle->setFocus();
    QTest::keyClick(window.Form->EdtTitle, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(ReaderRecorder::Events(), BareRun);
    QCOMPARE(ReaderRecorder::Received().Articles.first().Title, QStringLiteral("第二回"));
    QCOMPARE(ReaderRecorder::Received().Config,
             window.Store.Settings().*ReadingLaunch::MethodOfTag(tag).Config);
    // After the reading the tree has the keys.
    QCOMPARE(QApplication::focusWidget(), window.Tree());
    // The page still shows the article read.
    QCOMPARE(window.Form->EdtTitle->text(), QStringLiteral("第二回"));
}

void TestReadingRecord::treeKeepsTheFocusForKeys() {
    TLibraryWindow window(FillLibrary);
    window.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.Form.get()));
    QTreeWidget *tree = window.Tree();
    // 西游记 is collapsed, so the second Down from 第一回 lands on the book row itself.
    window.Node(QStringLiteral("西游记"))->setExpanded(false);
    window.Select(FirstChapter);
    tree->setFocus();

    // ↓ to the next article: shown, the focus stays.
    QTest::keyClick(tree, Qt::Key_Down);
    // Moving onto the next article shows its page while the tree keeps the focus.
    QCOMPARE(tree->currentItem(), window.Node(SecondChapter));
    QCOMPARE(window.Page(), window.Form->BlockPage);
    QCOMPARE(window.Form->EdtTitle->text(), QStringLiteral("第二回"));
    QCOMPARE(QApplication::focusWidget(), tree);
    // ↓ to the next book, → opens it, ↓ to its first article.
    QTest::keyClick(tree, Qt::Key_Down);
    // A book row shows the book page instead, and the focus still stays in the tree.
    QCOMPARE(window.Page(), window.Form->DirPage);
    QCOMPARE(window.Form->EdtDir->text(), QStringLiteral("西游记"));
    QCOMPARE(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_Right);
    QVERIFY(window.Node(QStringLiteral("西游记"))->isExpanded());
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), window.Node(Monkey));
    QCOMPARE(window.Form->EdtTitle->text(), QStringLiteral("灵根孕育"));
    QCOMPARE(QApplication::focusWidget(), tree);

    // A click on an article still moves the focus to its title.
    QTest::qWait(10); // the key's moment is over
    // Clicks the centre of 第一回's row in the viewport's coordinates.
    const QRect place = tree->visualItemRect(window.Node(FirstChapter));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(window.Form->EdtTitle->text(), QStringLiteral("第一回"));
    QCOMPARE(QApplication::focusWidget(), window.Form->EdtTitle);
}

// QTEST_MAIN supplies main(), and the .moc include is needed for the Q_OBJECT class declared in
// this file.
QTEST_MAIN(TestReadingRecord)
#include "test_reading_record.moc"
