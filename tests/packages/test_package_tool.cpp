// mxtool eap-export, eap-list and eap-import: what they print, what they store and their exit
// status, run as a user runs them.
#include "PackageFixtures.h"

#include "app/Const.h"
#include "support/StoreFixture.h"

#include <QtTest>

#include <sys/stat.h>

using namespace PackageFixtures;

namespace {

// A record whose title alone is set; every other field keeps the value TRecord and RecordXml give
// it, and the expected list lines below rely on those values.
TRecord Titled(const QString &title) {
    TRecord record;
    record.Title = title;
    return record;
}

// The line eap-list prints for a record.
QString ListLine(const QString &book, const QString &title, const QString &author, int wordCount) {
    // Fields are joined by tabs and the word count is written in decimal: ListLine("书", "一", "作者",
    // 2) gives "书\t一\t作者\t2".
    return QStringList{book, title, author, QString::number(wordCount)}.join(u'\t');
}

} // namespace

// Each slot builds libraries with TStoreFixture and runs mxtool through RunTool with the arguments
// a user would type, then checks the exit status, the stdout lines, stderr and the rows the
// library holds.
class TestPackageTool : public QObject {
    Q_OBJECT

private slots:
    void exportListAndImport();
    void failuresExitWithStatusOne_data();
    void failuresExitWithStatusOne();
    void refusesAFifoAtOnce_data();
    void refusesAFifoAtOnce();
    void exportTellsWhatAReaderCannotTake();
};

void TestPackageTool::exportListAndImport() {
    TStoreFixture from;
    // Book 乙 is inserted first and holds two rows, so the expected lines are taken from the
    // library tree rather than from the insertion order or the order of the --book arguments.
    for (const auto &[dir, title] : QList<std::pair<QString, QString>>{
             {"乙", "乙一"}, {"甲", "甲一"}, {"乙", "乙二"}, {"丙", "丙一"}}) {
        TStoreRow row;
        row.Dir = dir;
        row.Title = title;
        row.Author = title + QStringLiteral("的作者");
        row.Text = QStringLiteral("正文\r\n");
        // A word count of 2 makes the fourth column of each listed line "2".
        row.WordCount = 2;
        from.InsertRow(row);
    }
    // The order of the library tree, limited to the two books asked for.
    QStringList treeOrder;
    const std::unique_ptr<TBookList> books = from.Service()->GetArticles();
    for (const auto &book : *books) {
        // 丙 is not named with --book, so it is left out of the expected list as well.
        if (book.Item->Name == QStringLiteral("丙")) {
            continue;
        }
        for (const auto &entry : book.Item->Articles) {
            const TArticle &article = *entry.Item;
            treeOrder << ListLine(article.Dir, article.Title, article.Author, article.WordCount);
        }
    }
    QCOMPARE(treeOrder.size(), 3);

    const QString package = from.Folder().FilePath(QStringLiteral("两本.eap"));
    const TToolRun exported =
        RunTool({"eap-export", package, "--app", from.AppDir(), "--book", "乙", "--book", "甲"});
    QCOMPARE(exported.ExitCode, 0);
    // The number of articles written comes first, then the done message; the readme lies beside
    // the package, named after it with 说明.txt appended.
    QCOMPARE(exported.Out, QStringList({"exported 3", Const::Message(Const::ExportDone)}));
    QVERIFY(from.Folder().Exists(QStringLiteral("两本.eap说明.txt")));

    const TToolRun listed = RunTool({"eap-list", package});
    QCOMPARE(listed.ExitCode, 0);
    QCOMPARE(listed.Out, treeOrder);
    QCOMPARE(listed.Err, QString());

    TStoreFixture to;
    // The import goes into a second, empty library, so all three rows counted in "stored 3" are
    // new.
    const TToolRun imported = RunTool({"eap-import", package, "--app", to.AppDir()});
    QCOMPARE(imported.ExitCode, 0);
    QCOMPARE(imported.Out, QStringList({"stored 3", Const::Message(Const::ImportDone)}));
    QCOMPARE(to.RowCount(), 3);

    // Without --book every book goes out.
    const TToolRun all = RunTool({"eap-export", package, "--app", from.AppDir()});
    QCOMPARE(all.ExitCode, 0);
    QCOMPARE(RunTool({"eap-list", package}).Out.size(), 4);
}

// Each row holds the job, the package bytes written as in.eap, extra arguments (each --app gets
// the library folder appended), the expected stdout lines and the expected first line on stderr.
void TestPackageTool::failuresExitWithStatusOne_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QByteArray>("file"); // the package given to the job; none when empty
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("out");
    // The first line on stderr; PKG stands for the package, LIB for the library file.
    QTest::addColumn<QString>("message");

    // The second record lacks its Word_Count element, so reading fails only after the first record
    // has been taken.
    TRecord noWordCount = Titled("二");
    noWordCount.Missing = QStringLiteral("Word_Count");
    const QByteArray damaged =
        Zlib(Document(RecordXml(Titled("一")) + RecordXml(noWordCount) + RecordXml(Titled("三"))));
    // A well-formed document left uncompressed; the reader answers it with BadFileFormat rather
    // than DamagedFile.
    const QByteArray notZlib = Document(RecordXml(Titled("一")));
    // Every error names the file it is about.
    const QString damagedMessage = QStringLiteral("PKG: ") + Const::Message(Const::DamagedFile);
    const QString badFormat = QStringLiteral("PKG: ") + Const::Message(Const::BadFileFormat);
    const QString firstLine = ListLine("书", "一", "作者", 2);

    // eap-list prints the first record's line before it meets the damage, so stdout holds that
    // line even though the exit status is 1.
    QTest::newRow("list, damaged after one record")
        << "eap-list" << damaged << QStringList() << QStringList{firstLine} << damagedMessage;
    QTest::newRow("list, not zlib")
        << "eap-list" << notZlib << QStringList() << QStringList() << badFormat;
    QTest::newRow("list, no such file") << "eap-list" << QByteArray() << QStringList()
                                        << QStringList() << "PKG: No such file or directory";
    // The import keeps what came before the damage: one row is stored and reported as stored.
    QTest::newRow("import, damaged after one record")
        << "eap-import" << damaged << QStringList{"--app"} << QStringList{"stored 1"}
        << damagedMessage;
    QTest::newRow("import, not zlib")
        << "eap-import" << notZlib << QStringList{"--app"} << QStringList{"stored 0"} << badFormat;
    // With no file bytes the package path does not exist; the empty library is the failure here,
    // and the message names both the library and the package.
    QTest::newRow("export, nothing in the library")
        << "eap-export" << QByteArray() << QStringList{"--app"} << QStringList()
        << Const::Message(Const::ToolNothingToExport).arg("LIB", "PKG");
    QTest::newRow("export, no such book")
        << "eap-export" << QByteArray() << QStringList{"--app", "--book", "无此书"} << QStringList()
        << Const::Message(Const::ToolNoSuchBook).arg("LIB", "无此书", "PKG");
}

void TestPackageTool::failuresExitWithStatusOne() {
    QFETCH(QString, job);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, extra);
    QFETCH(QStringList, out);
    QFETCH(QString, message);
    TStoreFixture store;
    // An empty file column means out.eap is named but never created.
    const QString package = file.isEmpty()
                                ? store.Folder().FilePath(QStringLiteral("out.eap"))
                                : store.Folder().WriteFile(QStringLiteral("in.eap"), file);
    QStringList args{job, package};
    for (const QString &word : extra) {
        args << word;
        if (word == QStringLiteral("--app")) {
            args << store.AppDir();
        }
    }
    const TToolRun run = RunTool(args);
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out, out);
    // The placeholders are filled in only now, because the paths belong to this test's fixture.
    message.replace(QStringLiteral("PKG"), package);
    message.replace(QStringLiteral("LIB"), store.DatabasePath());
    QCOMPARE(run.Err.section(u'\n', 0, 0), message);
    // The damaged import is the only row that leaves a stored record behind.
    QCOMPARE(store.RowCount(), out == QStringList{"stored 1"} ? 1 : 0);
    if (job == QStringLiteral("eap-export")) {
        // A failed export leaves no package file behind.
        QVERIFY(!store.Folder().Exists(QStringLiteral("out.eap")));
    }
}

void TestPackageTool::refusesAFifoAtOnce_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("list") << "eap-list" << QStringList();
    QTest::newRow("import") << "eap-import" << QStringList{"stored 0"};
}

void TestPackageTool::refusesAFifoAtOnce() {
    // Nothing ever writes into the FIFO: a job that opened it would wait for ever.
    QFETCH(QString, job);
    QFETCH(QStringList, out);
    TStoreFixture store;
    const QString fifo = store.Folder().FilePath(QStringLiteral("pipe.eap"));
    // mkfifo returns 0 on success; mode 0600 lets only the owner read and write the FIFO.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QStringList args{job, fifo};
    if (job == QStringLiteral("eap-import")) {
        args << QStringLiteral("--app") << store.AppDir();
    }
    const TToolRun run = RunTool(args);
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out, out);
    // Only eap-import was given a library; both jobs must fail with PackageNotAFile formatted with
    // the FIFO's path.
    QCOMPARE(run.Err.section(u'\n', 0, 0), Const::Message(Const::PackageNotAFile, fifo));
    QCOMPARE(store.RowCount(), 0);
}

// Of the three articles, only the emoji one falls outside code page 936, and only the one holding
// \x01 loses a control character; the euro in 平常 fits code page 936, so 平常 appears in neither list
// after the two usual lines.
void TestPackageTool::exportTellsWhatAReaderCannotTake() {
    TStoreFixture from;
    for (const auto &[title, text] : QList<std::pair<QString, QString>>{
             {"表情", "笑😀\r\n"}, {"平常", "正文€\r\n"}, {"控制", "a\x01b\r\n"}}) {
        TStoreRow row;
        row.Dir = QStringLiteral("书");
        row.Title = title;
        row.Text = text;
        from.InsertRow(row);
    }
    const QString package = from.Folder().FilePath(QStringLiteral("out.eap"));
    const TToolRun exported = RunTool({"eap-export", package, "--app", from.AppDir()});
    QCOMPARE(exported.ExitCode, 0);
    QCOMPARE(exported.Out.mid(0, 2),
             QStringList({"exported 3", Const::Message(Const::ExportDone)}));
    QCOMPARE(exported.Out.mid(2),
             QStringList({Const::Message(Const::ExportOutsideCodePage), "[书] 表情",
                          Const::Message(Const::ExportControlsDropped), "[书] 控制"}));
}

QTEST_GUILESS_MAIN(TestPackageTool)
#include "test_package_tool.moc"
