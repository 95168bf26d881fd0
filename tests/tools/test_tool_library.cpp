// Which library mxtool works on: `--app DIR`, or the user's installed library without it. A
// library that is not there is refused, naming the file, and nothing is made; `--create`
// makes one on purpose.
#include "PackageFixtures.h"
#include "app/Const.h"
#include "support/StoreFixture.h"
#include "support/TempAppFolder.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace PackageFixtures;

namespace {

// ExitCode stays -1 when the tool timed out or did not exit normally, and then Out and Err are
// empty too.
struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// mxtool with a home of its own: the installed library it defaults to lies in there.
TRun RunIn(const QString &home, const QStringList &args, const QString &dataHome = QString()) {
    // HOME is replaced and both XDG variables are removed, so the default library lies under the
    // given home. When dataHome is given, XDG_DATA_HOME is set to it instead.
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    if (!dataHome.isEmpty()) {
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    }
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(MX_TOOL_PATH), args);
    TRun run;
    // After 60 s the tool is killed and waited for, and the run comes back with ExitCode -1 and no
    // output.
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    run.ExitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.Out = QString::fromUtf8(tool.readAllStandardOutput());
    run.Err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// Hidden entries are included, so a dot folder made in home, such as .local, shows up as something
// made.
QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A package holding one record with every field at its default.
QByteArray OneArticlePackage() {
    return Zlib(Document(RecordXml(TRecord{})));
}

} // namespace

class TestToolLibrary : public QObject {
    Q_OBJECT

private slots:
    void refusesALibraryThatIsNotThere_data();
    void refusesALibraryThatIsNotThere();
    void createMakesTheLibraryOnPurpose();
    void defaultsToTheInstalledLibrary();
    void exportSaysWhatIsMissingInPlainWords_data();
    void exportSaysWhatIsMissingInPlainWords();
};

void TestToolLibrary::refusesALibraryThatIsNotThere_data() {
    // In the words: APP is the empty folder, PKG a package, TXT a folder of texts; HOME's
    // installed library is missing too.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("library"); // the file named: "APP" or "HOME"
    QTest::newRow("eap-import") << QStringList{"eap-import", "PKG", "--app", "APP"} << "APP";
    QTest::newRow("import-texts") << QStringList{"import-texts", "TXT",   "--book",
                                                 "书",           "--app", "APP"}
                                  << "APP";
    QTest::newRow("eap-export") << QStringList{"eap-export", "OUT", "--app", "APP"} << "APP";
    QTest::newRow("search") << QStringList{"search", "正文", "--app", "APP"} << "APP";
    QTest::newRow("history") << QStringList{"history", "--app", "APP"} << "APP";
    // The rows without --app fall back to the installed library under the temporary home.
    QTest::newRow("import-texts, installed")
        << QStringList{"import-texts", "TXT", "--book", "书"} << "HOME";
    QTest::newRow("eap-import, installed") << QStringList{"eap-import", "PKG"} << "HOME";
    QTest::newRow("history, installed") << QStringList{"history"} << "HOME";
}

void TestToolLibrary::refusesALibraryThatIsNotThere() {
    QFETCH(QStringList, args);
    QFETCH(QString, library);
    TempAppFolder work;
    const QString app = work.FilePath(QStringLiteral("app"));
    const QString home = work.FilePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QDir().mkpath(home));
    const QString package = work.WriteFile(QStringLiteral("in.eap"), OneArticlePackage());
    work.WriteFile(QStringLiteral("texts/一.txt"), "正文\n");
    // Each placeholder in the arguments is replaced by a real path in the temporary folder.
    args.replaceInStrings(QStringLiteral("APP"), app);
    args.replaceInStrings(QStringLiteral("PKG"), package);
    args.replaceInStrings(QStringLiteral("TXT"), work.FilePath(QStringLiteral("texts")));
    args.replaceInStrings(QStringLiteral("OUT"), work.FilePath(QStringLiteral("out.eap")));

    // No dataHome is given, so the tool's default is home/.local/share/mxreader/db/Lumo.db.
    const TRun run = RunIn(home, args);
    const QString file = library == u"APP"
                             ? app + QStringLiteral("/db/Lumo.db")
                             : home + QStringLiteral("/.local/share/mxreader/db/Lumo.db");
    QCOMPARE(run.ExitCode, 1);
    // Only the message's first line is compared, with the missing file put in through arg().
    QVERIFY2(
        run.Err.contains(Const::Message(Const::ToolLibraryMissing).arg(file).section(u'\n', 0, 0)),
        qPrintable(run.Err));
    // The error is the library's: the package is not put in front of it.
    QVERIFY2(!run.Err.contains(package) && !run.Err.contains(QStringLiteral("out.eap")),
             qPrintable(run.Err));
    // Nothing made: no library, no settings, no package.
    QCOMPARE(Entries(app), QStringList());
    // Because hidden entries are listed, this also shows that no .local folder was made in home.
    QCOMPARE(Entries(home), QStringList());
    QVERIFY(!work.Exists(QStringLiteral("out.eap")));
}

void TestToolLibrary::createMakesTheLibraryOnPurpose() {
    TempAppFolder work;
    const QString app = work.FilePath(QStringLiteral("app"));
    const QString package = work.WriteFile(QStringLiteral("in.eap"), OneArticlePackage());
    const TRun run = RunIn(work.FilePath(QStringLiteral("home")),
                           {"eap-import", package, "--app", app, "--create"});
    // With --create the same import that was refused before succeeds, and it reports one stored
    // article.
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.startsWith(QStringLiteral("stored 1\n")), qPrintable(run.Out + run.Err));
    QVERIFY(QFileInfo(app + QStringLiteral("/db/Lumo.db")).size() > 0);

    // The library is there now: no --create needed.
    const TRun again =
        RunIn(work.FilePath(QStringLiteral("home")), {"search", "正文", "--app", app});
    QCOMPARE(again.ExitCode, 0);
    // The search prints exactly one line.
    QCOMPARE(again.Out.count(u'\n'), 1);
}

void TestToolLibrary::defaultsToTheInstalledLibrary() {
    // The library the installed program made in the user's data folder.
    TempAppFolder work;
    const QString dataHome = work.FilePath(QStringLiteral("data"));
    {
        TStoreFixture installed;
        installed.InsertArticle(QStringLiteral("书"), QStringLiteral("标题"),
                                QStringLiteral("正文\r\n"));
        installed.ReleaseService();
        // The copy goes where the tool looks under XDG_DATA_HOME, which RunIn sets to dataHome for
        // this run.
        QVERIFY(QDir().mkpath(dataHome + QStringLiteral("/mxreader/db")));
        QVERIFY(QFile::copy(installed.DatabasePath(),
                            dataHome + QStringLiteral("/mxreader/db/Lumo.db")));
    }
    const TRun run = RunIn(work.FilePath(QStringLiteral("home")), {"search", "正文"}, dataHome);
    QCOMPARE(run.ExitCode, 0);
    // The search output holds the book and the title between tabs.
    QVERIFY2(run.Out.contains(QStringLiteral("\t书\t标题\t")), qPrintable(run.Out + run.Err));
}

void TestToolLibrary::exportSaysWhatIsMissingInPlainWords_data() {
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty library") << QStringList() << Const::Message(Const::ToolNothingToExport);
    QTest::newRow("no such book") << QStringList{"--book", "无此书"}
                                  << Const::Message(Const::ToolNoSuchBook);
}

void TestToolLibrary::exportSaysWhatIsMissingInPlainWords() {
    QFETCH(QStringList, books);
    QFETCH(QString, message);
    TStoreFixture store;
    store.ReleaseService();
    const QString out = store.Folder().FilePath(QStringLiteral("out.eap"));
    // The store's app folder serves as both the home and the --app library, and the database path
    // comes from the same fixture.
    const TRun run =
        RunIn(store.AppDir(), QStringList{"eap-export", out, "--app", store.AppDir()} + books);
    QCOMPARE(run.ExitCode, 1);
    // The message takes the database path, then the missing book's name for the --book row, then
    // the output path.
    const QString expected = books.isEmpty()
                                 ? message.arg(store.DatabasePath(), out)
                                 : message.arg(store.DatabasePath(), QStringLiteral("无此书"), out);
    // The whole error output must be the message followed by one line break, with nothing else.
    QCOMPARE(run.Err, expected + u'\n');
    // A failed export leaves no package behind.
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestToolLibrary)
#include "test_tool_library.moc"
