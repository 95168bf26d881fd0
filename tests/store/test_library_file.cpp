// The library file itself: what the store accepts as a library, and that Lumo.db alone holds
// every commit between commands and after the program has ended.
#include "support/ReadOnlyPlace.h"
#include "support/StoreFixture.h"

#include "store/DatabaseSetup.h"
#include "util/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <functional>

namespace {

// Runs statements on a file through a plain connection of its own (creating the file), and
// returns the first column of the last statement's rows.
QStringList RunOn(const QString &path, const QStringList &statements) {
    // The counter gives every call its own connection name, so one call never collides with a
    // connection another call has registered; std::atomic keeps the increment whole.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("library-file-test-%1").arg(++counter);
    QStringList values;
    {
        // The database and query live in this inner block so both are destroyed before
        // removeDatabase runs; Qt warns about a connection still in use if a handle outlives its
        // removal.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Failing to open or to run a statement aborts the whole run with qFatal, so a broken
        // helper cannot show up as an ordinary failed check.
        if (!db.open()) {
            qFatal("cannot open %s", qPrintable(path));
        }
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            // The list is cleared before each statement, so only the rows of the last one come
            // back; for a CREATE followed by an INSERT the result is empty.
            values.clear();
            if (!query.exec(statement)) {
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            }
            while (query.next()) {
                values.append(query.value(0).toString());
            }
        }
        // Assigning an empty query releases the prepared statement before close, so nothing still
        // holds the file when the connection is removed.
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

// Returns the message of an EDatabaseError thrown by call, or a null string when call returns
// normally, so the callers' contains() checks fail for an operation that did not refuse; other
// exception types are not caught here.
QString DatabaseErrorOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const EDatabaseError &error) {
        return error.Message();
    }
    return QString();
}

// Only files are listed, sorted by name, so an exact list such as {"Lumo.db"} fails as soon as a
// -wal, -shm or any other file lies beside the library.
QStringList FilesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The rows of a library as one text per row, for comparing two copies.
QStringList RowTexts(const QString &path) {
    // Each row is joined with '|' in ID order; a row with ID 3, title 甲, dir 书, use rate 0 and
    // text 旧 becomes "3|甲|书|0|旧". The brackets quote TEXT so it is read as a column name.
    return RunOn(path, {QStringLiteral("SELECT ID || '|' || TITLE || '|' || DIR || '|' || "
                                       "USE_RATE || '|' || [TEXT] FROM EARTICLE ORDER BY ID")});
}

// Gives every test article the same author; WordCount defaults to 1, and callers pass a larger
// count where the command needs one.
TArticle MakeArticle(const QString &dir, const QString &title, int wordCount = 1) {
    TArticle article = NewLibraryArticle(dir, title, QStringLiteral("佚名"));
    article.WordCount = wordCount;
    return article;
}

} // namespace

// QtTest runs each slot once per row that its _data slot adds, and every test builds its own
// TStoreFixture, so no state is carried between rows or tests.
class TestLibraryFile : public QObject {
    Q_OBJECT

private slots:
    void foreignFilesAreRefusedUntouched_data();
    void foreignFilesAreRefusedUntouched();

    void eachCommandLeavesTheLibraryFileComplete_data();
    void eachCommandLeavesTheLibraryFileComplete();
    void userCommandsCommitWithFullSync();
    void bulkWorkIsMadeDurableAtItsEnd();
    void bulkScopeEndsOnTheWayOutOfAnError();
    void cleanExitLeavesOnlyTheLibraryFile();

    void readOnlyLibraryIsReadAndNeverWritten_data();
    void readOnlyLibraryIsReadAndNeverWritten();
};

// --- Files that are not a library ----------------------------------------------------------

void TestLibraryFile::foreignFilesAreRefusedUntouched_data() {
    QTest::addColumn<QString>("kind");
    // Every text in expected must appear in the error message, along with the path and the general
    // refusal.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("text file") << "text" << QStringList{"不是 SQLite 数据库文件"};
    QTest::newRow("SQLite without EARTICLE")
        << "no table" << QStringList{QStringLiteral("没有 EARTICLE 表")};
    QTest::newRow("EARTICLE without DIR and TEXT")
        << "columns" << QStringList{QStringLiteral("缺少列"), "DIR", "TEXT"};
}

void TestLibraryFile::foreignFilesAreRefusedUntouched() {
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);

    // The fixture starts without a library, so each row plants its own foreign file at
    // DatabasePath.
    TStoreFixture store(TStoreFixture::TDatabase::Missing);
    const QString path = store.DatabasePath();
    // SQLite does not create missing folders, so the db folder is made before RunOn opens a file
    // inside it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == u"text") {
        // 32 bytes repeated 200 times give 6400 bytes of plain text, a file that is not an SQLite
        // database at all.
        store.Folder().WriteFile(QStringLiteral("db/Lumo.db"),
                                 QByteArray("somebody's notes, not a library\n").repeated(200));
    } else if (kind == u"no table") {
        RunOn(path, {QStringLiteral("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, BODY TEXT)"),
                     QStringLiteral("INSERT INTO NOTES (BODY) VALUES ('keep me')")});
    } else {
        // The table is named EARTICLE and has other columns, but neither DIR nor TEXT, which the
        // expected message names.
        RunOn(path, {QStringLiteral("CREATE TABLE EARTICLE (ID INTEGER PRIMARY KEY, LANG TEXT, "
                                    "EDITION_NAME TEXT, GRADE INTEGER, TYPE INTEGER, TITLE TEXT, "
                                    "AUTHOR TEXT, WORD_COUNT INTEGER, USE_RATE INTEGER)")});
    }
    // A byte snapshot taken before the store sees the file; any write, even to the header or the
    // journal mode, makes the final comparison fail.
    const QByteArray before = store.Folder().ReadFile(QStringLiteral("db/Lumo.db"));

    // The start leaves the file alone, and every operation names it and what is wrong.
    CreateDatabaseIfMissing(path);
    // A read, a save and a rename must each throw, and none may leave the data module connected,
    // so a refusal never keeps the foreign file open.
    for (const auto &operation : std::initializer_list<std::function<void()>>{
             [&] { store.Service()->GetArticles(); },
             [&] {
                 TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("题"));
                 store.Service()->SaveNewArticle(article, TLineList());
             },
             [&] {
                 store.Service()->RenameDir(QStringLiteral("书"), QStringLiteral("新"));
             }}) {
        const QString message = DatabaseErrorOf(operation);
        // The message gives the path with native separators, so the check converts it the same
        // way.
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("不是本程序的文章库")), qPrintable(message));
        for (const QString &fragment : expected) {
            QVERIFY2(message.contains(fragment), qPrintable(message));
        }
        QVERIFY(!store.ServiceImpl().DataModule().Connected());
    }
    // Byte-for-byte equality and a folder holding only Lumo.db prove that neither the start nor
    // any refused operation wrote to the file or made one beside it.
    QCOMPARE(store.Folder().ReadFile(QStringLiteral("db/Lumo.db")), before);
    QCOMPARE(FilesIn(store.Folder().FilePath(QStringLiteral("db"))),
             QStringList{QStringLiteral("Lumo.db")});
}

// --- Lumo.db alone holds every commit ------------------------------------------------------

void TestLibraryFile::eachCommandLeavesTheLibraryFileComplete_data() {
    QTest::addColumn<QString>("command");
    // One row per command that writes.
    for (const char *command : {"SaveNewArticle", "SaveLongArticle", "UpdateArticle", "RenameDir",
                                "DeleteArticles", "IncreaseUseRate"}) {
        QTest::newRow(command) << QString::fromLatin1(command);
    }
}

void TestLibraryFile::eachCommandLeavesTheLibraryFileComplete() {
    QFETCH(QString, command);
    TStoreFixture store;
    store.Settings().ContentMaxWordCount = 2;
    // The row starts as "id|甲|书|0|旧", the text the check after the command must no longer match.
    const int id =
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("甲"), QStringLiteral("旧"));
    IBlockService &service = *store.Service();
    service.GetArticles(); // the service now holds the file open

    TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("乙"), 3);
    if (command == u"SaveNewArticle") {
        service.SaveNewArticle(article, TLineList::FromLines({QStringLiteral("新文")}));
    } else if (command == u"SaveLongArticle") {
        service.SaveLongArticle(article, TLineList::FromLines({QStringLiteral("子丑寅")}));
    } else if (command == u"UpdateArticle") {
        article.Id = id;
        // The update must report exactly one changed row.
        QCOMPARE(service.UpdateArticle(article, TLineList::FromLines({QStringLiteral("改")})), 1);
    } else if (command == u"RenameDir") {
        service.RenameDir(QStringLiteral("书"), QStringLiteral("新书"));
    } else if (command == u"DeleteArticles") {
        article.Id = id;
        const QList<TArticle *> list{&article};
        // Only Id identifies the row to delete; the list is passed by pointer.
        service.DeleteArticles(&list);
    } else {
        service.IncreaseUseRate(id);
    }
    const QStringList live = RowTexts(store.DatabasePath());
    // Each command must change what the file holds: after DeleteArticles the list is empty, after
    // IncreaseUseRate the use rate field is no longer 0, after RenameDir the dir field reads 新书.
    QVERIFY(live != QStringList{QStringLiteral("%1|甲|书|0|旧").arg(id)});

    // A copy of Lumo.db alone, taken while the program still runs, is a real backup.
    const QString copy = store.Folder().FilePath(QStringLiteral("backup.db"));
    QVERIFY(QFile::copy(store.DatabasePath(), copy));
    // The copy holds the same rows as the live file although only Lumo.db was copied.
    QCOMPARE(RowTexts(copy), live);
    // QFileInfo reports size 0 for a file that does not exist too, so this passes whether the -wal
    // file is absent or empty.
    QCOMPARE(QFileInfo(store.DatabasePath() + QStringLiteral("-wal")).size(), 0);
}

void TestLibraryFile::userCommandsCommitWithFullSync() {
    TStoreFixture store;
    IBlockService &service = *store.Service();
    // The reference stays valid for the whole test, and SynchronousSetting reads the value at each
    // call, so the same dm shows each change.
    const TDm &dm = store.ServiceImpl().DataModule();
    TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("甲"));
    service.SaveNewArticle(article, TLineList());
    // 2 is FULL: a commit is on the disk before "已经保存!" can be shown.
    QCOMPARE(dm.SynchronousSetting(), 2);
    {
        TBulkWork bulk(service);
        service.SaveNewArticle(article, TLineList());
        QCOMPARE(dm.SynchronousSetting(), 1); // NORMAL while the bulk work runs
        // Finish ends the bulk work before the scope does; once the scope is left the setting must
        // be FULL again.
        bulk.Finish();
    }
    QCOMPARE(dm.SynchronousSetting(), 2);
}

void TestLibraryFile::bulkWorkIsMadeDurableAtItsEnd() {
    TStoreFixture store;
    IBlockService &service = *store.Service();
    TBulkWork bulk(service);
    for (int i = 1; i <= 20; ++i) {
        TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("文%1").arg(i));
        service.SaveNewArticle(article, TLineList::FromLines({QStringLiteral("正文")}));
    }
    // Inside the run the commits may wait in the WAL; at its end they are in Lumo.db.
    bulk.Finish();
    const QString copy = store.Folder().FilePath(QStringLiteral("backup.db"));
    QVERIFY(QFile::copy(store.DatabasePath(), copy));
    // All 20 rows are in the copy, so none of the run's commits was left only in the WAL.
    QCOMPARE(RowTexts(copy).size(), 20);
    QCOMPARE(QFileInfo(store.DatabasePath() + QStringLiteral("-wal")).size(), 0);
}

void TestLibraryFile::bulkScopeEndsOnTheWayOutOfAnError() {
    TStoreFixture store;
    IBlockService &service = *store.Service();
    try {
        TBulkWork bulk(service);
        TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("甲"));
        service.SaveNewArticle(article, TLineList());
        // The throw leaves the scope without Finish, so the bulk work ends only through
        // TBulkWork's destructor during unwinding.
        throw EMxError(QStringLiteral("import stopped by test"));
    } catch (const EMxError &) {
    }
    // The scope ended the bulk work: the next user command is a user command again.
    TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("乙"));
    service.SaveNewArticle(article, TLineList());
    QCOMPARE(store.ServiceImpl().DataModule().SynchronousSetting(), 2);
    const QString copy = store.Folder().FilePath(QStringLiteral("backup.db"));
    QVERIFY(QFile::copy(store.DatabasePath(), copy));
    // Two rows: the one saved before the throw and 乙, so ending the bulk run by unwinding lost
    // nothing it had committed.
    QCOMPARE(RowTexts(copy).size(), 2);
}

void TestLibraryFile::cleanExitLeavesOnlyTheLibraryFile() {
    const auto store = std::make_unique<TStoreFixture>();
    const QString folder = store->Folder().FilePath(QStringLiteral("db"));
    {
        TBulkWork bulk(*store->Service());
        for (int i = 1; i <= 5; ++i) {
            TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("文%1").arg(i));
            store->Service()->SaveNewArticle(article, TLineList());
        }
    } // left without Finish(), as a failed import leaves it
    TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("末"));
    store->Service()->SaveNewArticle(article, TLineList());
    const QString path = store->DatabasePath();

    // Releasing the service ends it the way a clean exit does; the checks below then run on the
    // closed file.
    store->ReleaseService();
    QCOMPARE(FilesIn(folder), QStringList{QStringLiteral("Lumo.db")});
    // integrity_check returns the single row "ok" for a sound file.
    QCOMPARE(RunOn(path, {QStringLiteral("PRAGMA integrity_check")}),
             QStringList{QStringLiteral("ok")});
    // Six rows: the five saved in the unfinished bulk run and the one saved after it.
    QCOMPARE(RowTexts(path).size(), 6);
}

// --- A library that cannot be written ------------------------------------------------------

void TestLibraryFile::readOnlyLibraryIsReadAndNeverWritten_data() {
    // Names what is made read-only: a path under the fixture folder, or "both" for the application
    // folder together with the db folder.
    QTest::addColumn<QString>("readOnly");
    QTest::newRow("db folder") << "db";
    QTest::newRow("application folder and db folder") << "both";
    QTest::newRow("library file") << "db/Lumo.db";
}

void TestLibraryFile::readOnlyLibraryIsReadAndNeverWritten() {
    QFETCH(QString, readOnly);
    TStoreFixture store;
    // Only the first article gets text, which is read back below.
    const int first =
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("甲"), QStringLiteral("正文"));
    store.InsertArticle(QStringLiteral("书"), QStringLiteral("乙"));
    // The service is released before the snapshot, so the bytes are those of a closed library with
    // nothing pending.
    store.ReleaseService();
    const QString path = store.DatabasePath();
    const QString folder = store.Folder().FilePath(QStringLiteral("db"));
    const QByteArray before = store.Folder().ReadFile(QStringLiteral("db/Lumo.db"));
    const QStringList places = readOnly == u"both" ? QStringList{store.AppDir(), folder}
                                                   : QStringList{store.Folder().FilePath(readOnly)};

    {
        // When no unprivileged user is available the row is skipped rather than failed.
        TReadOnlyPlace place(store.AppDir(), places);
        if (!place.IsValid()) {
            QSKIP("cannot run as an unprivileged user");
        }
        TBlockServiceImpl service(path, store.Settings());
        QVERIFY(service.IsReadOnly());
        // Shown as it is: no switch to WAL, no file made beside it.
        const std::unique_ptr<TBookList> books = service.GetArticles();
        // One book holding both articles, read without any write to the file.
        QCOMPARE(books->Count(), 1);
        QCOMPARE(books->At(0)->Articles.Count(), 2);
        QCOMPARE(service.GetArticleText(first).Lines(), QStringList{QStringLiteral("正文")});
        // Reading must not change the mode, for instance by reopening for writing.
        QVERIFY(service.IsReadOnly());

        // Every command that writes says in Chinese where the library lies and changes nothing.
        TArticle article = MakeArticle(QStringLiteral("书"), QStringLiteral("甲"));
        article.Id = first;
        const QList<TArticle *> list{&article};
        // Each of the six writing commands must throw, and its message must contain 只读 and the
        // library's path.
        for (const auto &write : std::initializer_list<std::function<void()>>{
                 [&] { service.SaveNewArticle(article, TLineList()); },
                 [&] { service.SaveLongArticle(article, TLineList()); },
                 [&] { service.UpdateArticle(article, TLineList()); },
                 [&] { service.RenameDir(QStringLiteral("书"), QStringLiteral("新")); },
                 [&] { service.DeleteArticles(&list); },
                 [&] {
                     service.IncreaseUseRate(first);
                 }}) {
            const QString message = DatabaseErrorOf(write);
            QVERIFY2(message.contains(QStringLiteral("只读")), qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        }
        // After all six refusals the book still holds both articles.
        QCOMPARE(service.GetArticles()->At(0)->Articles.Count(), 2);
    }
    QCOMPARE(store.Folder().ReadFile(QStringLiteral("db/Lumo.db")), before);
    // No -wal or -shm file was made beside the library.
    QCOMPARE(FilesIn(folder), QStringList{QStringLiteral("Lumo.db")});
}

QTEST_GUILESS_MAIN(TestLibraryFile)
#include "test_library_file.moc"
