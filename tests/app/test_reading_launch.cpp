// The reading launch: what reaches a reader module, what comes back into the settings, and
// how a missing, broken or failing module leaves the program.
#include "app/Const.h"
#include "app/GlobalManager.h"
#include "app/ReadingLaunch.h"
#include "app/TreeNodes.h"
#include "reader/ReaderRecorder.h"
#include "test_library_window.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <dlfcn.h>

using ReaderRecorder::TBehaviour;

namespace {

// Two books; the articles carry authors and texts of their own.
void FillLibrary(TStoreFixture &store) {
    // Each call stores one row, and rows that share a Dir form one book. The fixture therefore
    // holds 红楼梦 with two articles and 西游记 with one, and listOrder expects the books in that order.
    const auto add = [&store](const char *dir, const char *title, const char *author,
                              const char *text) {
        TStoreRow row;
        row.Dir = QString::fromUtf8(dir);
        row.Title = QString::fromUtf8(title);
        row.Author = QString::fromUtf8(author);
        row.Text = QString::fromUtf8(text);
        store.InsertRow(row);
    };
    // The texts end in \r\n, but the module receives them as separate lines without the breaks.
    // For example, 第一回 arrives as exactly two lines, as unsavedPageEditsDoNotReachTheModule
    // checks.
    add("红楼梦", "第一回", "曹雪芹", "甄士隐梦幻识通灵\r\n贾雨村风尘怀闺秀\r\n");
    add("红楼梦", "第二回", "曹雪芹", "贾夫人仙逝扬州城\r\n");
    add("西游记", "灵根孕育", "吴承恩", "诗曰：\r\n混沌未分天地乱\r\n");
}

// Builds "lib" + the method's ModuleBaseName + ".so" from ReadingLaunch's own method table, so the
// file lands under the same name the launch uses for tag 0 or 1.
QString ModuleFile(int tag) {
    return QStringLiteral("lib%1.so")
        .arg(QString::fromLatin1(ReadingLaunch::MethodOfTag(tag).ModuleBaseName));
}

// Puts a built module into the window's application folder under the method's file name.
void InstallModule(const TLibraryWindow &window, int tag, const char *builtModule) {
    // QFile::copy refuses to overwrite an existing file, so any earlier copy is removed first. A
    // failing QVERIFY here returns only from this helper, not from the calling test.
    const QString target = window.Store.Folder().FilePath(ModuleFile(tag));
    QFile::remove(target);
    QVERIFY(QFile::copy(QString::fromUtf8(builtModule), target));
}

// Tag 0 gives suiButton3 and any other tag gives suiButton4; the tests pass only 0 and 1.
QPushButton *Button(const TLibraryWindow &window, int tag) {
    return tag == 0 ? window.Form->suiButton3 : window.Form->suiButton4;
}

// Returns a reference into the live settings through the method's member pointer. A test can read
// the held value through it or overwrite it in memory only, as
// moduleErrorIsReportedAndNothingStored does.
QString &Config(TLibraryWindow &window, int tag) {
    return window.Store.Settings().*ReadingLaunch::MethodOfTag(tag).Config;
}

// Every node's check state and the selected node, to compare before and after a reading.
struct TTreeState {
    QList<Qt::CheckState> Checks;
    QTreeWidgetItem *Current = nullptr;
    // The defaulted == compares the check list element by element and the current item by pointer.
    // To count as unchanged, a reading must leave every check and the very same selected node as
    // it found them.
    bool operator==(const TTreeState &) const = default;
};

// Walks the tree breadth first from the root and records each node's column-0 check state in
// visiting order. The list is therefore comparable only between two walks of the same tree.
TTreeState TreeState(const TLibraryWindow &window) {
    TTreeState state;
    state.Current = window.Tree()->currentItem();
    QList<QTreeWidgetItem *> pending{window.Root()};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeFirst();
        state.Checks << node->checkState(0);
        TreeNodes::Unfold(node); // the same nodes however many the test unfolded
        for (int i = 0; i < node->childCount(); ++i) {
            pending << node->child(i);
        }
    }
    return state;
}

// With RTLD_NOLOAD, dlopen never loads anything; it returns a handle only when the library is
// already mapped. That handle raises the library's reference count, so it is closed again before
// the answer is returned.
bool ModuleStillLoaded(const TLibraryWindow &window, int tag) {
    const QByteArray path = QFile::encodeName(window.Store.Folder().FilePath(ModuleFile(tag)));
    void *handle = dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

// Tries book/title under each top-level book in turn and returns the first match's article, or
// nullptr when no book has that title. The fixture's titles are unique, so which book matches
// never matters.
const TArticle *RecordByTitle(const TLibraryWindow &window, const QString &title) {
    for (const QString &book : window.Captions(window.Root())) {
        if (QTreeWidgetItem *node = window.Node(book + QLatin1Char('/') + title)) {
            return TreeNodes::Article(node);
        }
    }
    return nullptr;
}

QStringList Titles(const TArticleDTOList &articles) {
    QStringList titles;
    for (const TArticleDTO &article : articles) {
        titles << article.Title;
    }
    return titles;
}

// The events the recording reader logs for one complete reading, in the order they must occur:
// library loaded, instance made, reading run, settings asked for, instance released, library
// unloaded.
const QStringList FullRun{QStringLiteral("loaded"),     QStringLiteral("GetInstance"),
                          QStringLiteral("RunReading"), QStringLiteral("GetConfig"),
                          QStringLiteral("Release 0"),  QStringLiteral("unloaded")};

} // namespace

class TestReadingLaunch : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. It clears what the recorder logged and
    // received, and makes it hand back its settings unchanged unless a test resets it with another
    // behaviour.
    void init() { ReaderRecorder::Reset(TBehaviour::HandBackSame); }

    void listOrder_data();
    void listOrder();
    void eachButtonHasItsModuleAndSetting_data();
    void eachButtonHasItsModuleAndSetting();
    void handedBackConfig_data();
    void handedBackConfig();
    void unusableModuleChangesNothing_data();
    void unusableModuleChangesNothing();
    void moduleErrorIsReportedAndNothingStored_data();
    void moduleErrorIsReportedAndNothingStored();
    void failedListLoadsNoModule();
    void unsavedPageEditsDoNotReachTheModule();
    void realModuleReadsAndHandsBackItsSettings_data();
    void realModuleReadsAndHandsBackItsSettings();
    void sourceModuleReadsEachTextFromTheHost();
    void textsTheLibraryCannotGiveDuringTheReadingAreTold();
};

// A ticked path of "" toggles the root. The selected article comes first, then the ticked ones in
// tree order, with the selected one not repeated. In the third row, 灵根孕育 leads and 第一回 comes
// before 第二回 although they were ticked in the opposite order.
void TestReadingLaunch::listOrder_data() {
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("nothing ticked: the selected one alone")
        << QStringList{} << "红楼梦/第二回" << QStringList{"第二回"};
    QTest::newRow("selected and ticked: once, first")
        << QStringList{"红楼梦"} << "红楼梦/第二回" << QStringList{"第二回", "第一回"};
    QTest::newRow("ticked in several books: tree order")
        << QStringList{"西游记", "红楼梦/第二回", "红楼梦/第一回"} << "西游记/灵根孕育"
        << QStringList{"灵根孕育", "第一回", "第二回"};
    QTest::newRow("root ticked: every article")
        << QStringList{""} << "红楼梦/第二回" << QStringList{"第二回", "第一回", "灵根孕育"};
}

void TestReadingLaunch::listOrder() {
    QFETCH(QStringList, ticked);
    QFETCH(QString, selected);
    QFETCH(QStringList, titles);
    TLibraryWindow window(FillLibrary);
    // Pins the book order that the expected title lists rely on.
    QCOMPARE(window.Captions(window.Root()), (QStringList{"红楼梦", "西游记"}));
    InstallModule(window, 0, MX_RECORDING_READER);
    for (const QString &path : ticked) {
        window.Toggle(path);
    }
    window.Select(selected);
    const TTreeState before = TreeState(window);

    // click() runs the whole reading before it returns. Every check below therefore sees the state
    // after the module was released and unloaded.
    Button(window, 0)->click();

    QCOMPARE(ReaderRecorder::Events(), FullRun);
    const ReaderRecorder::TReceived &received = ReaderRecorder::Received();
    QCOMPARE(Titles(received.Articles), titles);
    // Each article the module received must carry the author and the stored lines of the library
    // record with the same title, and nothing in Extra.
    for (const TArticleDTO &article : received.Articles) {
        const TArticle *record = RecordByTitle(window, article.Title);
        QVERIFY(record != nullptr);
        QCOMPARE(article.Author, record->Author);
        QCOMPARE(article.Lines, window.Store.Service()->GetArticleText(record->Id).Lines());
        QVERIFY(article.Extra.isEmpty());
    }
    QCOMPARE(received.FirstArticle, 1);
    QCOMPARE(received.Modal, 1);
    QCOMPARE(received.Application, qApp);
    QVERIFY(received.Screen != nullptr);
    // After the reading the library is no longer mapped, the tree's checks and selection are as
    // before, and no message box was shown.
    QVERIFY(!ModuleStillLoaded(window, 0));
    QVERIFY(TreeState(window) == before);
    QVERIFY(window.TakeShown().isEmpty());
}

// The row names are the two methods' names, and 0 and 1 are their tags in ReadingLaunch's method
// table.
void TestReadingLaunch::eachButtonHasItsModuleAndSetting_data() {
    QTest::addColumn<int>("tag");
    QTest::newRow("线式阅读") << 0;
    QTest::newRow("止移跟读") << 1;
}

void TestReadingLaunch::eachButtonHasItsModuleAndSetting() {
    QFETCH(int, tag);
    TLibraryWindow window(FillLibrary);
    InstallModule(window, tag, MX_RECORDING_READER);
    window.Select(QStringLiteral("红楼梦/第一回"));

    // The other button finds no module of its own and does nothing.
    Button(window, 1 - tag)->click();
    // Nothing is logged because only this tag's module was installed, so the other button finds no
    // library under its method's file name.
    QVERIFY(ReaderRecorder::Events().isEmpty());

    Button(window, tag)->click();
    QCOMPARE(ReaderRecorder::Events(), FullRun);
    // The module gets the setting held for its own method. In a freshly made store, that is the
    // method's default from TGlobalManager.
    QCOMPARE(ReaderRecorder::Received().Config, Config(window, tag));
    QCOMPARE(ReaderRecorder::Received().Config,
             tag == 0 ? TGlobalManager::DefaultBlockConfig : TGlobalManager::DefaultFlashConfig);
}

// Both methods, each against both recorder behaviours: handing the received config back unchanged,
// or handing back the recorder's changed text.
void TestReadingLaunch::handedBackConfig_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("behaviour");
    QTest::newRow("line, same text") << 0 << int(TBehaviour::HandBackSame);
    QTest::newRow("line, changed text") << 0 << int(TBehaviour::HandBackChanged);
    QTest::newRow("follow, same text") << 1 << int(TBehaviour::HandBackSame);
    QTest::newRow("follow, changed text") << 1 << int(TBehaviour::HandBackChanged);
}

void TestReadingLaunch::handedBackConfig() {
    QFETCH(int, tag);
    QFETCH(int, behaviour);
    // The behaviour travels through the data table as an int and is cast back to the enum here.
    const bool changed = TBehaviour(behaviour) == TBehaviour::HandBackChanged;
    ReaderRecorder::Reset(TBehaviour(behaviour));
    TLibraryWindow window(FillLibrary);
    InstallModule(window, tag, MX_RECORDING_READER);
    window.Select(QStringLiteral("西游记/灵根孕育"));
    const QString before = Config(window, tag);
    const QString other = Config(window, 1 - tag);
    // Snapshot of the settings file before the reading. The check requires that it already exists
    // with content, so an unchanged file really is compared.
    const QByteArray fileBefore = window.Store.Folder().ReadFile(QStringLiteral("Config.ini"));
    QVERIFY(!fileBefore.isEmpty());

    Button(window, tag)->click();

    QCOMPARE(ReaderRecorder::Events(), FullRun);
    QVERIFY(window.TakeShown().isEmpty());
    // An unchanged hand-back leaves the setting as it was, while a changed one replaces it with
    // the recorder's text.
    const QString expected =
        changed ? QString::fromUtf8(ReaderRecorder::ChangedConfigUtf8) : before;
    QCOMPARE(Config(window, tag), expected); // still readable: the module is gone by now
    // The other method's setting is never touched by this method's reading.
    QCOMPARE(Config(window, 1 - tag), other);
    const QByteArray fileAfter = window.Store.Folder().ReadFile(QStringLiteral("Config.ini"));
    // The scrambled form changes with every save, so an untouched file is the same bytes.
    QCOMPARE(fileAfter != fileBefore, changed);
    // A second TGlobalManager reads the application folder afresh, which shows the value reached
    // the disk and not only the in-memory settings.
    const TGlobalManager reread(window.Store.AppDir());
    QCOMPARE(reread.*ReadingLaunch::MethodOfTag(tag).Config, expected);
}

void TestReadingLaunch::unusableModuleChangesNothing_data() {
    QTest::addColumn<QString>("module"); // empty: no file at all
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("hintsAfter");
    // The missing file and the non-library file both fail before anything is loaded, so no events
    // are logged and hints stay off. The library without the entry point is loaded and unloaded,
    // and afterwards hints read as on.
    QTest::newRow("missing file") << QString() << QStringList{} << false;
    QTest::newRow("not a library") << QStringLiteral("garbage") << QStringList{} << false;
    QTest::newRow("no entry point")
        << QStringLiteral(MX_NO_ENTRY_READER) << QStringList{"loaded", "unloaded"} << true;
}

void TestReadingLaunch::unusableModuleChangesNothing() {
    QFETCH(QString, module);
    QFETCH(QStringList, events);
    QFETCH(bool, hintsAfter);
    TLibraryWindow window(FillLibrary);
    // "garbage" is a marker, not a path. The file written starts with the ELF magic bytes but is
    // no library, so loading it fails.
    if (module == QLatin1String("garbage")) {
        window.Store.Folder().WriteFile(ModuleFile(0), "\x7f"
                                                       "ELF but not really");
    } else if (!module.isEmpty()) {
        InstallModule(window, 0, module.toUtf8().constData());
    }
    window.Select(QStringLiteral("红楼梦/第一回"));
    const QString config = Config(window, 0);
    const QByteArray fileBefore = window.Store.Folder().ReadFile(QStringLiteral("Config.ini"));
    // Hints are switched off first so the check can see whether the launch turns them on. The
    // property is set back to true at the end of the test.
    qApp->setProperty(ReaderHintsProperty, false);
    const TTreeState before = TreeState(window);

    Button(window, 0)->click();

    QCOMPARE(ReaderRecorder::Events(), events);
    QVERIFY(window.TakeShown().isEmpty());
    QCOMPARE(Config(window, 0), config);
    QCOMPARE(window.Store.Folder().ReadFile(QStringLiteral("Config.ini")), fileBefore);
    QCOMPARE(ReadingLaunch::HintsOn(qApp), hintsAfter);
    QVERIFY(TreeState(window) == before);
    // The article page stays the one shown.
    QCOMPARE(window.Page(), window.Form->BlockPage);
    qApp->setProperty(ReaderHintsProperty, true);
}

void TestReadingLaunch::moduleErrorIsReportedAndNothingStored_data() {
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QStringList>("events");
    // Where the throw happens decides how far the contract runs. A throw in GetInstance leaves no
    // instance to release. One in RunReading still releases but never asks for the config. One in
    // GetConfig logs the full sequence, yet stores nothing.
    QTest::newRow("GetInstance throws")
        << int(TBehaviour::ThrowInGetInstance) << QStringList{"loaded", "GetInstance", "unloaded"};
    QTest::newRow("RunReading throws")
        << int(TBehaviour::ThrowInRunReading)
        << QStringList{"loaded", "GetInstance", "RunReading", "Release 0", "unloaded"};
    QTest::newRow("GetConfig throws") << int(TBehaviour::ThrowInGetConfig) << FullRun;
}

void TestReadingLaunch::moduleErrorIsReportedAndNothingStored() {
    QFETCH(int, behaviour);
    QFETCH(QStringList, events);
    ReaderRecorder::Reset(TBehaviour(behaviour));
    TLibraryWindow window(FillLibrary);
    InstallModule(window, 0, MX_RECORDING_READER);
    window.Select(QStringLiteral("红楼梦/第二回"));
    // The setting is changed in memory only. On an error, both this held value and the unchanged
    // file must stay exactly as they were.
    Config(window, 0) = QStringLiteral("<blockConfig rate=\"3\"/>"); // as a setting held in memory
    const QByteArray fileBefore = window.Store.Folder().ReadFile(QStringLiteral("Config.ini"));

    Button(window, 0)->click();

    // Released and unloaded before the error is shown: the box reads the host's copy.
    QCOMPARE(ReaderRecorder::Events(), events);
    QVERIFY(!ModuleStillLoaded(window, 0));
    const QList<TMessageBoxHook::TShown> shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().Kind, TMessageBoxHook::TKind::Error);
    QCOMPARE(shown.first().Text, QString::fromUtf8(ReaderRecorder::FailureUtf8));
    QCOMPARE(Config(window, 0), QStringLiteral("<blockConfig rate=\"3\"/>"));
    QCOMPARE(window.Store.Folder().ReadFile(QStringLiteral("Config.ini")), fileBefore);
    // Even after a failed reading, hints read as on.
    QVERIFY(ReadingLaunch::HintsOn(qApp));
}

void TestReadingLaunch::failedListLoadsNoModule() {
    TLibraryWindow window(FillLibrary);
    InstallModule(window, 0, MX_RECORDING_READER);
    window.Toggle(QStringLiteral("西游记"));
    window.Select(QStringLiteral("红楼梦/第二回"));
    // Removing the database makes building the article list fail before any module is opened:
    // nothing is logged, and one error box is shown.
    window.Store.RemoveDatabase();

    Button(window, 0)->click();

    QVERIFY(ReaderRecorder::Events().isEmpty());
    const QList<TMessageBoxHook::TShown> shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().Kind, TMessageBoxHook::TKind::Error);
}

// The page's title, author and text are edited but not saved. The module still receives the stored
// values, and the page keeps the edits afterwards.
void TestReadingLaunch::unsavedPageEditsDoNotReachTheModule() {
    TLibraryWindow window(FillLibrary);
    InstallModule(window, 1, MX_RECORDING_READER);
    window.Select(QStringLiteral("红楼梦/第一回"));
    window.Form->EdtTitle->setText(QStringLiteral("未保存的标题"));
    window.Form->EdtAuthor->setText(QStringLiteral("未保存的作者"));
    window.Form->MmText->setPlainText(QStringLiteral("未保存的正文"));

    Button(window, 1)->click();

    const TArticleDTOList &articles = ReaderRecorder::Received().Articles;
    QCOMPARE(articles.size(), 1);
    QCOMPARE(articles.first().Title, QStringLiteral("第一回"));
    QCOMPARE(articles.first().Author, QStringLiteral("曹雪芹"));
    QCOMPARE(articles.first().Lines, (QStringList{"甄士隐梦幻识通灵", "贾雨村风尘怀闺秀"}));
    QCOMPARE(window.Form->EdtTitle->text(), QStringLiteral("未保存的标题"));
}

void TestReadingLaunch::realModuleReadsAndHandsBackItsSettings_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("module");
    // Built pacer modules replace the recorder here, so a real reader window runs.
    QTest::newRow("线式阅读") << 0 << MX_LINE_PACER;
    QTest::newRow("止移跟读") << 1 << MX_STEP_PACER;
}

void TestReadingLaunch::realModuleReadsAndHandsBackItsSettings() {
    QFETCH(int, tag);
    QFETCH(QString, module);
    TLibraryWindow window(FillLibrary);
    InstallModule(window, tag, module.toUtf8().constData());
    window.Toggle(QStringLiteral("西游记/灵根孕育"));
    window.Select(QStringLiteral("红楼梦/第一回"));
    const TTreeState before = TreeState(window);
    const QString defaults = Config(window, tag);
    const QByteArray fileBefore = window.Store.Folder().ReadFile(QStringLiteral("Config.ini"));

    // Twice, so the second reading loads the module afresh after the first unloaded it: the
    // reader goes to the second article, one step faster, and ends the reading.
    for (int reading = 1; reading <= 2; ++reading) {
        QString seen;
        // click() blocks while the reader's modal widget runs, so this lambda fires inside that
        // loop. It pages to the second article, presses Up, gathers every label's text and closes
        // with Escape. If no modal widget is up by then, seen stays empty and the checks below
        // print it.
        QTimer::singleShot(500, [&seen] {
            QWidget *reader = QApplication::activeModalWidget();
            if (reader == nullptr) {
                return;
            }
            QTest::keyClick(reader, Qt::Key_PageDown);
            QTest::keyClick(reader, Qt::Key_Up);
            for (const QLabel *label : reader->findChildren<QLabel *>()) {
                seen += label->text() + QLatin1Char('|');
            }
            QTest::keyClick(reader, Qt::Key_Escape);
        });
        Button(window, tag)->click();

        QVERIFY2(seen.contains(QStringLiteral("灵根孕育")), qPrintable(seen));
        QVERIFY2(seen.contains(QStringLiteral("第2篇/共2篇")), qPrintable(seen));
        // The first reading left both articles unfinished: the second one asks whether to go on
        // where they stopped (the box's default starts over, as this test's reading expects).
        const QStringList shown = window.TakeShown();
        if (reading == 1) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().contains(QStringLiteral("有 2 篇文章上次没有读完")),
                     qPrintable(shown.first()));
        }
        // The default holds rate="0", and each reading hands back one step more. After the first
        // reading the setting holds rate="1", after the second rate="2", with the rest of the text
        // unchanged.
        QCOMPARE(
            Config(window, tag),
            QString(defaults).replace("rate=\"0\"", QStringLiteral("rate=\"%1\"").arg(reading)));
        QVERIFY(!ModuleStillLoaded(window, tag));
        QVERIFY(TreeState(window) == before);
        QVERIFY(ReadingLaunch::HintsOn(qApp));
    }
    // Over the two readings, the settings file on disk changed.
    QVERIFY(window.Store.Folder().ReadFile(QStringLiteral("Config.ini")) != fileBefore);
}

// The source reader goes into tag 0's slot and receives the list without texts.
void TestReadingLaunch::sourceModuleReadsEachTextFromTheHost() {
    TLibraryWindow window(FillLibrary);
    InstallModule(window, 0, MX_SOURCE_READER);
    window.Toggle(QStringLiteral("西游记"));
    window.Toggle(QStringLiteral("红楼梦/第一回"));
    window.Select(QStringLiteral("红楼梦/第二回"));

    Button(window, 0)->click();

    // The extension is offered before GetInstance; the calls of the contract follow unchanged.
    QCOMPARE(ReaderRecorder::Events(),
             (QStringList{"loaded", "AttachArticleSource", "GetInstance", "RunReading", "GetConfig",
                          "Release 0", "unloaded"}));
    const ReaderRecorder::TReceived &received = ReaderRecorder::Received();
    // The selected 第二回 comes first, then the ticked 第一回 and 灵根孕育 in tree order.
    QCOMPARE(Titles(received.Articles), (QStringList{"第二回", "第一回", "灵根孕育"}));
    QCOMPARE(received.SourceLines.size(), received.Articles.size());
    // SourceLines holds, in list order, the lines the module fetched from the host for each
    // article. Its element i must match the stored text of article i.
    for (int i = 0; i < received.Articles.size(); ++i) {
        const TArticleDTO &article = received.Articles.at(i);
        const TArticle *record = RecordByTitle(window, article.Title);
        QVERIFY(record != nullptr);
        QCOMPARE(article.Author, record->Author);
        QVERIFY(article.Lines.isEmpty()); // the texts come from the source, when asked for
        QCOMPARE(received.SourceLines.at(i),
                 window.Store.Service()->GetArticleText(record->Id).Lines());
    }
    QVERIFY(!ModuleStillLoaded(window, 0));
    QVERIFY(window.TakeShown().isEmpty());
}

// DuringReading runs while the module reads. The database therefore disappears after the list was
// built but before the module asks for any text.
void TestReadingLaunch::textsTheLibraryCannotGiveDuringTheReadingAreTold() {
    TLibraryWindow window(FillLibrary);
    InstallModule(window, 0, MX_SOURCE_READER);
    window.Toggle(QStringLiteral("西游记"));
    window.Select(QStringLiteral("红楼梦/第一回"));
    ReaderRecorder::Reset(TBehaviour::HandBackChanged);
    ReaderRecorder::DuringReading() = [&window] {
        window.Store.RemoveDatabase();
    };

    Button(window, 0)->click();

    // The module got empty texts, the reading went on, and the user is told once, after it.
    const ReaderRecorder::TReceived &received = ReaderRecorder::Received();
    // The list holds the selected 第一回 and 西游记's only article, and each came back as an empty line
    // list.
    QCOMPARE(received.SourceLines, (QList<QStringList>{{}, {}}));
    QCOMPARE(ReaderRecorder::Events().last(), QStringLiteral("unloaded"));
    const QStringList shown = window.TakeShown();
    QCOMPARE(shown.size(), 1);
    // Only the part of the message before its first % placeholder is compared, since the rest is
    // filled in at run time.
    QVERIFY2(
        shown.first().startsWith(Const::Message(Const::ReadingTextNotRead).section(u'%', 0, 0)),
        qPrintable(shown.first()));
    // The settings the module handed back are stored all the same.
    QCOMPARE(Config(window, 0), QString::fromUtf8(ReaderRecorder::ChangedConfigUtf8));
}

// QTEST_MAIN supplies main() to run the slots. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestReadingLaunch)
#include "test_reading_launch.moc"
