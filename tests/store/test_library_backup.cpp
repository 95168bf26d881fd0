// Backup and restore of the library file: a copy taken while others write is one committed
// state with everything in it; a restore takes only a library of this program, keeps the old
// one beside it and changes nothing when it refuses; mxtool runs the same code.
#include "support/FullDisk.h"
#include "support/ReadOnlyPlace.h"
#include "support/StoreFixture.h"

#include "PackageFixtures.h"
#include "store/DatabaseSetup.h"
#include "store/LibraryBackup.h"
#include "util/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

#include <sys/stat.h>

namespace {

// A connection of its own on a database file, as another program (or another thread) has
// it; closed with the object.
class TOtherConnection {
public:
    // Each instance registers a QSQLITE connection under a name from NewName, so several can be
    // open at once, including one per thread; if the file cannot be opened, qFatal ends the whole
    // test run rather than just one test.
    explicit TOtherConnection(const QString &path) : FName(NewName()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(path);
        if (!db.open()) {
            qFatal("cannot open %s", qPrintable(path));
        }
    }
    // The handle from database(FName, false) is a temporary that is gone before removeDatabase
    // runs, so Qt sees no copy of the connection still in use when it is removed.
    ~TOtherConnection() {
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }
    // A copy would close and remove the same named connection a second time.
    TOtherConnection(const TOtherConnection &) = delete;
    TOtherConnection &operator=(const TOtherConnection &) = delete;

    // Runs the statements; the first column of the last one's rows.
    QStringList Run(const QStringList &statements) const {
        // Only the last statement's rows are returned because values is cleared before each one.
        // The connection keeps its transaction between calls, so a BEGIN in one Run and the COMMIT
        // in a later Run belong to one transaction.
        QStringList values;
        QSqlQuery query(QSqlDatabase::database(FName, false));
        for (const QString &statement : statements) {
            values.clear();
            // Any statement that fails ends the process, so callers never see a partial result.
            if (!query.exec(statement)) {
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            }
            while (query.next()) {
                values.append(query.value(0).toString());
            }
        }
        return values;
    }
    // Returns an empty string when the statement yields no rows, because value(0) on an empty list
    // gives a default QString.
    QString One(const QString &statement) const { return Run({statement}).value(0); }

private:
    // The static atomic counter keeps names unique across threads and across all the tests in one
    // process: the first call gives backup-test-1, the next backup-test-2.
    static QString NewName() {
        static std::atomic<int> counter{0};
        return QStringLiteral("backup-test-%1").arg(++counter);
    }
    QString FName;
};

// Inserts straight into EARTICLE, bypassing the service, so the row gets no search index entry.
// The title and book are pasted inside quotes, so they must not contain a single quote. arg(title,
// book) fills %1 with the title and %2 with the book.
QString InsertRowSql(const QString &book, const QString &title) {
    return QStringLiteral("INSERT INTO EARTICLE (LANG, EDITION_NAME, GRADE, TYPE, TITLE, AUTHOR, "
                          "DIR, WORD_COUNT, USE_RATE, [TEXT]) VALUES ('zh', 'PS.A.0', 3, 3, "
                          "'%1', '佚名', '%2', 4, 0, '正文')")
        .arg(title, book);
}

// A library of this program with articles stored as the program stores them (the search
// index kept) and one reading.
void FillLibrary(IBlockService &service, const QString &book, const QStringList &titles) {
    // Goes through the service so each article is stored with its index entry. The body is the
    // title followed by a fixed suffix, which the searches below match.
    for (const QString &title : titles) {
        TArticle article = NewLibraryArticle(book, title, QStringLiteral("佚名"));
        service.SaveNewArticle(article, TLineList::FromLines({title + QStringLiteral("的正文")}));
    }
    // Adds one reading for the first title; titles must not be empty.
    TReadingRecord reading;
    reading.Started = QDateTime::currentDateTime();
    reading.Title = titles.first();
    reading.Book = book;
    reading.Characters = 300;
    reading.ActiveSeconds = 60;
    reading.ReadToEnd = true;
    service.AddReadingRecord(reading);
}

// Walks every book and every article that GetArticles returns. The list is sorted so comparisons
// do not depend on storage order.
QStringList Titles(IBlockService &service) {
    QStringList titles;
    const std::unique_ptr<TBookList> books = service.GetArticles();
    for (const auto &book : *books) {
        for (const auto &article : book.Item->Articles) {
            titles.append(article.Item->Title);
        }
    }
    titles.sort();
    return titles;
}

// Lists folders and system entries as well as files, so a leftover folder, pipe or journal shows
// up. The listing is sorted by name, so two listings can be compared directly.
QStringList FilesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                  QDir::Name);
}

// A missing or unreadable file reads as an empty array.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first. A QVERIFY or QCOMPARE that fails here records the failure and
// returns from this helper only.
void WriteAll(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns the message of a TError thrown by call. It returns an empty string when nothing is
// thrown, which makes the callers' startsWith checks fail. Exceptions of other types pass through.
template <typename TError> QString ErrorOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const TError &error) {
        return error.Message();
    }
    return QString();
}

// The file name under which a restore keeps the old library: the library's name, digits in the
// shape dddd-dd-dd-dddd, an optional dash and number used when that name is already taken, then
// .bak.
const QRegularExpression
    KeptPattern(QStringLiteral(R"(^Lumo\.db\.\d{4}-\d\d-\d\d-\d{4}(-\d+)?\.bak$)"));

// Commits pairs of articles in one transaction each on a connection of its own, until told
// to stop: every committed state of the library holds an even number of them.
class TPairWriter : public QThread {
public:
    explicit TPairWriter(QString path) : FPath(std::move(path)) {}
    // Set by the test thread and read by run before each round.
    std::atomic<bool> Stop{false};
    // Raised only after a COMMIT succeeds, so it counts pairs that are committed.
    std::atomic<int> Pairs{0};

protected:
    // The connection is made inside run so that it belongs to the writer thread, which is the only
    // thread that may use it. BEGIN IMMEDIATE takes the write lock before the two inserts, so
    // every committed state gains two rows at once. The counter n gives each pair distinct titles.
    void run() override {
        TOtherConnection writer(FPath);
        for (int n = 0; !Stop; ++n) {
            writer.Run({QStringLiteral("BEGIN IMMEDIATE"),
                        InsertRowSql(QStringLiteral("成对"), QStringLiteral("甲%1").arg(n)),
                        InsertRowSql(QStringLiteral("成对"), QStringLiteral("乙%1").arg(n)),
                        QStringLiteral("COMMIT")});
            ++Pairs;
        }
    }

private:
    QString FPath;
};

} // namespace

// QtTest runs the private slots in the order they are declared. Each test builds its own
// TStoreFixture, so no test depends on files left by another.
class TestLibraryBackup : public QObject {
    Q_OBJECT

private slots:
    void backupHoldsTheCommittedRowsOnly();
    void backupIsOneStateWhileAnotherThreadCommits();
    void failedBackupLeavesNoFile_data();
    void failedBackupLeavesNoFile();

    void restoreRefusesWhatIsNoLibrary_data();
    void restoreRefusesWhatIsNoLibrary();
    void restorePutsTheBackupInPlace();
    void restoreNeverOverwritesAKeptLibrary();
    void restoredOlderLibraryGetsWhatItLacks();
    void restoreRefusedWhileAnotherConnectionHoldsTheLibrary();
    void restoreThatCannotWriteChangesNothing();

    void toolBackupAndRestoreRoundTrip();
};

// --- Backup --------------------------------------------------------------------------------

void TestLibraryBackup::backupHoldsTheCommittedRowsOnly() {
    // The copy goes into a subfolder of its own, so that the listing at the end shows whether
    // anything besides the copy was left there.
    TStoreFixture store;
    FillLibrary(*store.Service(), QStringLiteral("诗经"),
                {QStringLiteral("关雎"), QStringLiteral("蒹葭")});
    const QString copy = store.Folder().FilePath(QStringLiteral("out/副本.db"));
    QDir().mkpath(QFileInfo(copy).absolutePath());

    // A save in progress elsewhere: its rows are written but not committed.
    TOtherConnection writer(store.DatabasePath());
    // The other connection holds the write lock and an uncommitted row for the whole time Backup
    // runs; the COMMIT comes only after Backup returns.
    writer.Run({QStringLiteral("BEGIN IMMEDIATE"),
                InsertRowSql(QStringLiteral("诗经"), QStringLiteral("未提交"))});
    store.Service()->Backup(copy);
    writer.Run({QStringLiteral("COMMIT")});

    // The copy is a library of this program with the committed articles, their search index
    // and the reading, and nothing of the save that was open.
    QCOMPARE(FilesIn(QFileInfo(copy).absolutePath()), QStringList{QStringLiteral("副本.db")});
    // The copy must pass the candidate check that a restore applies; an exception here fails the
    // test.
    LibraryBackup::CheckCandidate(copy, store.DatabasePath());
    TBlockServiceImpl copied(copy, store.Settings());
    QCOMPARE(Titles(copied), (QStringList{QStringLiteral("关雎"), QStringLiteral("蒹葭")}));
    QVERIFY(!copied.SearchIndexMissing());
    // The query is part of the body that FillLibrary wrote, so one hit shows that the search index
    // came across in the copy.
    const TSearchResult found = copied.Search(QStringLiteral("蒹葭的正"), TSearchScope::Text, -1);
    QCOMPARE(found.Total, 1);
    QCOMPARE(copied.GetReadingRecords().size(), 1);
    QCOMPARE(copied.GetReadingRecords().first().Title, QStringLiteral("关雎"));
    // The library itself has the save that committed after the copy.
    QCOMPARE(Titles(*store.Service()).size(), 3);
}

void TestLibraryBackup::backupIsOneStateWhileAnotherThreadCommits() {
    TStoreFixture store;
    FillLibrary(*store.Service(), QStringLiteral("书"), {QStringLiteral("一")});
    TPairWriter writer(store.DatabasePath());
    writer.start();
    // Waits, for up to 20 seconds, until the writer has committed more than 20 pairs, so that the
    // copies are taken while it is busy.
    QTRY_VERIFY_WITH_TIMEOUT(writer.Pairs > 20, 20000);
    const int pairsBefore = writer.Pairs;
    QStringList copies;
    for (int i = 0; i < 4; ++i) {
        copies << store.Folder().FilePath(QStringLiteral("copy%1.db").arg(i));
        store.Service()->Backup(copies.last());
    }
    const int pairsAfter = writer.Pairs;
    writer.Stop = true;
    writer.wait();
    // If the writer had made no progress while the copies were taken, the even-count checks below
    // would prove nothing.
    QVERIFY2(pairsAfter > pairsBefore, "the writer went on while the copies were taken");

    for (const QString &copy : copies) {
        TOtherConnection check(copy);
        // Each copy must pass SQLite's quick_check.
        QCOMPARE(check.One(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
        const int rows =
            check.One(QStringLiteral("SELECT count(*) FROM EARTICLE WHERE DIR='成对'")).toInt();
        // An odd count would mean that a copy caught one row of a pair without the other.
        QVERIFY2(rows % 2 == 0, qPrintable(QStringLiteral("%1 rows in %2").arg(rows).arg(copy)));
        // Pairs were already committed before the first copy, so every copy must hold some.
        QVERIFY(rows > 0);
    }
}

// kind picks how the backup is made to fail. reason is text the message must contain; an empty
// reason accepts any message, since every QString contains the empty string.
void TestLibraryBackup::failedBackupLeavesNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("file size limit") << "size limit" << QString();
    QTest::newRow("full disk") << "full disk" << QStringLiteral("磁盘空间不足");
    QTest::newRow("read-only folder") << "read-only" << QString();
    QTest::newRow("missing folder") << "missing" << QString();
    QTest::newRow("folder under the name") << "folder" << QStringLiteral("文件夹");
    QTest::newRow("the library itself") << "library" << QStringLiteral("文章库自己的文件");
    QTest::newRow("the library's WAL") << "wal" << QStringLiteral("文章库自己的文件");
}

void TestLibraryBackup::failedBackupLeavesNoFile() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    TStoreFixture store;
    FillLibrary(*store.Service(), QStringLiteral("书"),
                {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    // Snapshot of the library bytes, to show afterwards that the failed backup left the library as
    // it was.
    const QByteArray libraryBefore = ReadAll(store.DatabasePath());
    QString folder = store.Folder().FilePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    QString target = folder + QStringLiteral("/备份.db");
    const QByteArray oldBackup("an older backup that must stay whole");

    // The helpers are held in unique_ptrs so they can be released right after the backup call,
    // before the checks read any files.
    std::unique_ptr<TFullDisk> disk;
    std::unique_ptr<TReadOnlyPlace> readOnly;
    std::unique_ptr<TFileSizeLimit> limit;
    if (kind == u"size limit") {
        WriteAll(target, oldBackup);
        // An older backup already sits under the target name, and the file size limit means the
        // new copy cannot be written in full; the older file must survive whole.
        limit = std::make_unique<TFileSizeLimit>(4096);
    } else if (kind == u"full disk") {
        disk = std::make_unique<TFullDisk>(256 * 1024);
        if (!disk->IsValid()) {
            // Skips this row where a small full disk cannot be set up.
            QSKIP(qPrintable(disk->SkipReason()));
        }
        folder = disk->Path();
        target = disk->FilePath(QStringLiteral("备份.db"));
        WriteAll(target, oldBackup);
        disk->Fill(8192);
    } else if (kind == u"read-only") {
        // Makes the out folder read-only for the backup.
        readOnly = std::make_unique<TReadOnlyPlace>(store.AppDir(), QStringList{folder});
        if (!readOnly->IsValid()) {
            QSKIP("cannot take an unprivileged user");
        }
    } else if (kind == u"missing") {
        // This folder is never created, so the backup has nowhere to go.
        folder = store.Folder().FilePath(QStringLiteral("gone"));
        target = folder + QStringLiteral("/备份.db");
    } else if (kind == u"folder") {
        // Creates a folder under the very name of the target file.
        QDir().mkpath(target);
    } else if (kind == u"library") {
        target = store.DatabasePath();
    } else {
        // SQLite's write-ahead log sits beside the library under its name plus -wal.
        target = store.DatabasePath() + QStringLiteral("-wal");
    }
    // Taken after the setup, so only what Backup itself leaves behind counts.
    const QStringList filesBefore = FilesIn(folder);

    // Backup failures are expected as EWriteError; any other exception type ends the test.
    const QString message = ErrorOf<EWriteError>([&] { store.Service()->Backup(target); });
    limit.reset();
    readOnly.reset();
    QVERIFY2(message.startsWith(QStringLiteral("备份文章库失败")), qPrintable(message));
    // The message must name the target as a native absolute path.
    QVERIFY2(message.contains(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Nothing half written is left, an older file under the name is whole, and the library
    // is as it was and goes on working.
    QCOMPARE(FilesIn(folder), filesBefore);
    // Only these two rows put an older file under the target name.
    if (kind == u"size limit" || kind == u"full disk") {
        QCOMPARE(ReadAll(target), oldBackup);
    }
    QCOMPARE(ReadAll(store.DatabasePath()), libraryBefore);
    QCOMPARE(Titles(*store.Service()).size(), 3);
}

// --- Restore -------------------------------------------------------------------------------

void TestLibraryBackup::restoreRefusesWhatIsNoLibrary_data() {
    // Same layout as the backup rows: the missing file row accepts any message.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("text file") << "text" << QStringLiteral("不是 SQLite 数据库文件");
    QTest::newRow("package") << "package" << QStringLiteral("不是 SQLite 数据库文件");
    QTest::newRow("empty file") << "empty" << QStringLiteral("0 字节");
    QTest::newRow("SQLite without EARTICLE") << "no table" << QStringLiteral("没有 EARTICLE 表");
    QTest::newRow("newer layout") << "newer" << QStringLiteral("更新版本");
    QTest::newRow("EARTICLE a view") << "view" << QStringLiteral("EARTICLE 不是表");
    QTest::newRow("record table without its columns")
        << "odd record" << QStringLiteral("READING_RECORD 表缺少列");
    QTest::newRow("copy cut short") << "cut" << QStringLiteral("损坏");
    QTest::newRow("folder") << "folder" << QStringLiteral("文件夹");
    QTest::newRow("named pipe") << "fifo" << QStringLiteral("命名管道");
    QTest::newRow("missing file") << "missing" << QString();
    QTest::newRow("the library itself") << "library" << QStringLiteral("就是正在使用的文章库");
}

void TestLibraryBackup::restoreRefusesWhatIsNoLibrary() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    TStoreFixture store;
    FillLibrary(*store.Service(), QStringLiteral("书"), {QStringLiteral("留下")});
    QString source = store.Folder().FilePath(QStringLiteral("in/备份.db"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    // Each call opens a temporary connection on source that is closed at the end of the statement.
    // Opening a path that does not exist creates a new SQLite file there, which is how the no
    // table row gets its database.
    const auto sqlite = [&](const QStringList &statements) {
        TOtherConnection(source).Run(statements);
    };
    if (kind == u"text") {
        WriteAll(source, QByteArray("这不是文章库，只是一段笔记。\n").repeated(100));
    } else if (kind == u"package") {
        PackageFixtures::TRecord record;
        // A zlib-packed document, which is not an SQLite file.
        WriteAll(source, PackageFixtures::Zlib(
                             PackageFixtures::Document(PackageFixtures::RecordXml(record))));
    } else if (kind == u"empty") {
        WriteAll(source, QByteArray());
    } else if (kind == u"no table") {
        sqlite({QStringLiteral("CREATE TABLE NOTES (BODY TEXT)")});
    } else if (kind == u"newer" || kind == u"view" || kind == u"odd record" || kind == u"cut") {
        // These rows start from a real backup of another library and spoil exactly one thing in
        // it, so that one thing is the only reason left for the refusal.
        TStoreFixture other;
        FillLibrary(*other.Service(), QStringLiteral("另一本"), {QStringLiteral("别的")});
        other.Service()->Backup(source);
        if (kind == u"newer") {
            // Marks the layout as one step newer than LibraryLayoutVersion.
            sqlite({QStringLiteral("PRAGMA user_version=%1").arg(LibraryLayoutVersion + 1)});
        } else if (kind == u"view") {
            // Keeps the data but makes EARTICLE a view over it rather than a table.
            sqlite({QStringLiteral("ALTER TABLE EARTICLE RENAME TO OLD_ARTICLES"),
                    QStringLiteral("CREATE VIEW EARTICLE AS SELECT * FROM OLD_ARTICLES")});
        } else if (kind == u"odd record") {
            // READING_RECORD is left with only its ID column.
            sqlite({QStringLiteral("DROP TABLE READING_RECORD"),
                    QStringLiteral("CREATE TABLE READING_RECORD (ID INTEGER PRIMARY KEY)")});
        } else {
            // Cuts the copy to half its size.
            QVERIFY(QFile::resize(source, QFileInfo(source).size() / 2));
        }
    } else if (kind == u"folder") {
        QDir().mkpath(source);
    } else if (kind == u"fifo") {
        // The refusal of a named pipe must name it as a pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    } else if (kind == u"library") {
        source = store.DatabasePath();
    }
    // Snapshots of the library folder and file, compared after the refusal to show nothing
    // changed.
    const QString dbFolder = QFileInfo(store.DatabasePath()).absolutePath();
    const QStringList filesBefore = FilesIn(dbFolder);
    const QByteArray libraryBefore = ReadAll(store.DatabasePath());

    // Restore refusals come as EDatabaseError, unlike the EWriteError raised by backup.
    const QString message = ErrorOf<EDatabaseError>([&] { store.Service()->Restore(source); });
    QVERIFY2(message.startsWith(QStringLiteral("没有恢复文章库")), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath())),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(ReadAll(store.DatabasePath()), libraryBefore);
    QCOMPARE(FilesIn(dbFolder), filesBefore);
    QCOMPARE(Titles(*store.Service()), QStringList{QStringLiteral("留下")});
}

void TestLibraryBackup::restorePutsTheBackupInPlace() {
    TStoreFixture store;
    FillLibrary(*store.Service(), QStringLiteral("现在的书"), {QStringLiteral("现在")});
    TStoreFixture other;
    FillLibrary(*other.Service(), QStringLiteral("备份的书"),
                {QStringLiteral("春晓"), QStringLiteral("静夜思")});
    const QString backup = other.Folder().FilePath(QStringLiteral("备份.db"));
    other.Service()->Backup(backup);
    const QByteArray libraryBefore = ReadAll(store.DatabasePath());

    // Restore returns the path under which the old library was kept.
    const QString kept = store.Service()->Restore(backup);

    // The old library is kept beside the restored one, byte for byte.
    QCOMPARE(QFileInfo(kept).absolutePath(), QFileInfo(store.DatabasePath()).absolutePath());
    // The kept name must follow KeptPattern.
    QVERIFY2(KeptPattern.match(QFileInfo(kept).fileName()).hasMatch(), qPrintable(kept));
    QCOMPARE(ReadAll(kept), libraryBefore);
    // The same service now works on the restored library: its articles, its index, its
    // readings, and what is saved goes into it.
    QCOMPARE(Titles(*store.Service()),
             (QStringList{QStringLiteral("春晓"), QStringLiteral("静夜思")}));
    QVERIFY(!store.Service()->SearchIndexMissing());
    QCOMPARE(store.Service()->Search(QStringLiteral("静夜"), TSearchScope::All, -1).Total, 1);
    QCOMPARE(store.Service()->GetReadingRecords().size(), 1);
    TArticle added = NewLibraryArticle(QStringLiteral("备份的书"), QStringLiteral("新的"),
                                       QStringLiteral("佚名"));
    store.Service()->SaveNewArticle(added, TLineList::FromLines({QStringLiteral("新")}));
    // Three rows: the two restored articles plus the one just saved, all in the restored file.
    QCOMPARE(store.RowCount(), 3);
    // No journal of the old library is left to be taken for the new one's.
    store.ReleaseService();
    // With the service released, only the library and the kept file remain; no -wal or -shm left
    // over from the old library.
    QCOMPARE(FilesIn(QFileInfo(store.DatabasePath()).absolutePath()),
             (QStringList{QStringLiteral("Lumo.db"), QFileInfo(kept).fileName()}));
}

void TestLibraryBackup::restoreNeverOverwritesAKeptLibrary() {
    TStoreFixture store;
    FillLibrary(*store.Service(), QStringLiteral("书"), {QStringLiteral("现在")});
    TStoreFixture other;
    FillLibrary(*other.Service(), QStringLiteral("书"), {QStringLiteral("备份")});
    const QString backup = other.Folder().FilePath(QStringLiteral("备份.db"));
    other.Service()->Backup(backup);

    // Someone's files under the names of this minute and the next.
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray theirs("a file of the same name, not ours to replace");
    QStringList taken;
    // Fills the kept names for this minute and the next, so the restore has to go past both names,
    // whichever minute it runs in.
    for (const QDateTime &when : {now, now.addSecs(60)}) {
        taken << LibraryBackup::KeptName(store.DatabasePath(), when);
        WriteAll(taken.last(), theirs);
    }
    const QByteArray libraryBefore = ReadAll(store.DatabasePath());

    const QString kept = store.Service()->Restore(backup);
    // The first free name gets the -2 suffix.
    QVERIFY2(kept.endsWith(QStringLiteral("-2.bak")), qPrintable(kept));
    QCOMPARE(ReadAll(kept), libraryBefore);
    for (const QString &name : taken) {
        QCOMPARE(ReadAll(name), theirs);
    }
    // A second restore keeps the first restored library under yet another name.
    const QString keptAgain = store.Service()->Restore(backup);
    QVERIFY(keptAgain != kept);
    QCOMPARE(ReadAll(kept), libraryBefore);
    QCOMPARE(Titles(*store.Service()), QStringList{QStringLiteral("备份")});
}

void TestLibraryBackup::restoredOlderLibraryGetsWhatItLacks() {
    TStoreFixture store;
    // A library of an earlier version: the article table only, no record, no search index.
    const QString old = store.Folder().FilePath(QStringLiteral("旧文章库.db"));
    // Builds a library with only the EARTICLE table, with DIR folded by NOCASE, and one row
    // inserted directly.
    TOtherConnection(old).Run(
        {QStringLiteral("CREATE TABLE EARTICLE (ID INTEGER PRIMARY KEY AUTOINCREMENT, LANG TEXT, "
                        "EDITION_NAME TEXT, GRADE INTEGER, TYPE INTEGER, TITLE TEXT, AUTHOR TEXT, "
                        "DIR TEXT COLLATE NOCASE, WORD_COUNT INTEGER, USE_RATE INTEGER, [TEXT] "
                        "TEXT)"),
         InsertRowSql(QStringLiteral("旧书"), QStringLiteral("旧文"))});

    store.Service()->Restore(old);

    QCOMPARE(Titles(*store.Service()), QStringList{QStringLiteral("旧文")});
    // The older library comes with no search index until BuildSearchIndex runs; the progress
    // callback is ignored.
    QVERIFY(store.Service()->SearchIndexMissing());
    store.Service()->BuildSearchIndex([](int, int) {});
    QCOMPARE(store.Service()->Search(QStringLiteral("旧文"), TSearchScope::Title, -1).Total, 1);
    TReadingRecord reading;
    reading.Started = QDateTime::currentDateTime();
    reading.Title = QStringLiteral("旧文");
    // Adding a reading works, so the record table now exists in the restored file.
    store.Service()->AddReadingRecord(reading);
    QCOMPARE(store.Service()->GetReadingRecords().size(), 1);
}

void TestLibraryBackup::restoreRefusedWhileAnotherConnectionHoldsTheLibrary() {
    TStoreFixture store;
    FillLibrary(*store.Service(), QStringLiteral("书"), {QStringLiteral("现在")});
    TStoreFixture other;
    FillLibrary(*other.Service(), QStringLiteral("书"), {QStringLiteral("备份")});
    const QString backup = other.Folder().FilePath(QStringLiteral("备份.db"));
    other.Service()->Backup(backup);
    const QByteArray libraryBefore = ReadAll(store.DatabasePath());
    {
        // Another program that has the library open would go on writing into the old file.
        TOtherConnection holder(store.DatabasePath());
        // The holder reads the live library, which shows its connection really has the file open.
        QCOMPARE(holder.One(QStringLiteral("SELECT count(*) FROM EARTICLE")), QStringLiteral("1"));
        // The expected message says the library is in use by another program.
        const QString message = ErrorOf<EDatabaseError>([&] { store.Service()->Restore(backup); });
        QVERIFY2(message.contains(QStringLiteral("正被另一个程序使用")), qPrintable(message));
        QCOMPARE(ReadAll(store.DatabasePath()), libraryBefore);
        QCOMPARE(Titles(*store.Service()), QStringList{QStringLiteral("现在")});
    }
    // Once it is closed the restore goes through.
    store.Service()->Restore(backup);
    QCOMPARE(Titles(*store.Service()), QStringList{QStringLiteral("备份")});
}

void TestLibraryBackup::restoreThatCannotWriteChangesNothing() {
    TStoreFixture store;
    FillLibrary(*store.Service(), QStringLiteral("书"), {QStringLiteral("现在")});
    TStoreFixture other;
    FillLibrary(*other.Service(), QStringLiteral("书"), {QStringLiteral("备份")});
    TArticle large =
        NewLibraryArticle(QStringLiteral("书"), QStringLiteral("长文"), QStringLiteral("佚名"));
    // 300,000 copies of one character make the backup several times larger than the live library.
    other.Service()->SaveNewArticle(
        large, TLineList::FromLines({QString(300000, QChar(0x6587))})); // 文 × 300,000
    const QString backup = other.Folder().FilePath(QStringLiteral("备份.db"));
    other.Service()->Backup(backup);
    const QString dbFolder = QFileInfo(store.DatabasePath()).absolutePath();
    const QStringList filesBefore = FilesIn(dbFolder);
    const QByteArray libraryBefore = ReadAll(store.DatabasePath());
    // With the backup more than twice the library's size, a limit of the library's size plus 64
    // KiB is reached partway through the copy.
    QVERIFY(QFileInfo(backup).size() > 2 * libraryBefore.size());

    // The copy fails half-way (a write beyond the size limit fails as on a full disk).
    QString message;
    {
        // The limit lasts only for this block, so the checks below read files without it.
        const TFileSizeLimit limit(libraryBefore.size() + 65536);
        message = ErrorOf<EDatabaseError>([&] { store.Service()->Restore(backup); });
    }
    QVERIFY2(message.startsWith(QStringLiteral("没有恢复文章库")), qPrintable(message));
    // The message names the live library's path rather than the backup's.
    QVERIFY2(message.contains(QDir::toNativeSeparators(store.DatabasePath())), qPrintable(message));
    QCOMPARE(ReadAll(store.DatabasePath()), libraryBefore);
    // The service had let go of the file; it opens it again, and no copy or .bak is left.
    QCOMPARE(Titles(*store.Service()), QStringList{QStringLiteral("现在")});
    QCOMPARE(FilesIn(dbFolder), filesBefore);
}

// --- mxtool --------------------------------------------------------------------------------

void TestLibraryBackup::toolBackupAndRestoreRoundTrip() {
    using PackageFixtures::RunTool;
    TStoreFixture from;
    FillLibrary(*from.Service(), QStringLiteral("唐诗"),
                {QStringLiteral("春晓"), QStringLiteral("登鹳雀楼")});
    TStoreFixture into;
    FillLibrary(*into.Service(), QStringLiteral("别的书"), {QStringLiteral("会被替换")});
    // into's service is released so that the tool's restore is not refused because of another
    // connection; from's service stays open while the tool backs it up.
    into.ReleaseService();
    const QString copy = from.Folder().FilePath(QStringLiteral("备份.db"));

    // The program may hold the library open meanwhile: from's service stays.
    const auto backup =
        RunTool({QStringLiteral("backup"), copy, QStringLiteral("--app"), from.AppDir()});
    QVERIFY2(backup.ExitCode == 0, qPrintable(backup.Err));
    QVERIFY(backup.Out.join(u'\n').contains(QStringLiteral("文章库已备份到")));

    // A refused file: status 1, the reason on stderr, the library untouched.
    const QString text = from.Folder().WriteFile(QStringLiteral("笔记.txt"), "只是笔记\n");
    const QByteArray intoBefore = ReadAll(into.DatabasePath());
    const auto refused =
        RunTool({QStringLiteral("restore"), text, QStringLiteral("--app"), into.AppDir()});
    // A refusal exits with status 1 and puts its reason on stderr.
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY2(refused.Err.contains(QStringLiteral("不是本程序的文章库")), qPrintable(refused.Err));
    QCOMPARE(ReadAll(into.DatabasePath()), intoBefore);

    const auto restore =
        RunTool({QStringLiteral("restore"), copy, QStringLiteral("--app"), into.AppDir()});
    QVERIFY2(restore.ExitCode == 0, qPrintable(restore.Err));
    // The summary counts one book and two articles, matching what from holds.
    QVERIFY2(restore.Out.join(u'\n').contains(QStringLiteral("1 本书，2 篇文章")),
             qPrintable(restore.Out.join(u'\n')));
    // Exactly one .bak file is left, and it holds the library as it was before the restore.
    const QStringList kept = QDir(QFileInfo(into.DatabasePath()).absolutePath())
                                 .entryList({QStringLiteral("*.bak")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(ReadAll(QFileInfo(into.DatabasePath()).absolutePath() + u'/' + kept.first()),
             intoBefore);
    // A fresh service opened on the restored file finds from's articles.
    TBlockServiceImpl restored(into.DatabasePath(), into.Settings());
    QCOMPARE(Titles(restored), (QStringList{QStringLiteral("春晓"), QStringLiteral("登鹳雀楼")}));

    // No library: nothing to back up, and none is made for it.
    TStoreFixture empty(TStoreFixture::TDatabase::Missing);
    const auto nothing =
        RunTool({QStringLiteral("backup"), copy, QStringLiteral("--app"), empty.AppDir()});
    QCOMPARE(nothing.ExitCode, 1);
    QVERIFY2(nothing.Err.contains(QStringLiteral("不存在")), qPrintable(nothing.Err));
    // A backup with no library must not create one.
    QVERIFY(!QFileInfo::exists(empty.DatabasePath()));
    // A restore there puts the library in place; there is nothing to keep.
    const auto first =
        RunTool({QStringLiteral("restore"), copy, QStringLiteral("--app"), empty.AppDir()});
    QVERIFY2(first.ExitCode == 0, qPrintable(first.Err));
    // With no old library to keep, the restore leaves only the library file.
    QCOMPARE(FilesIn(QFileInfo(empty.DatabasePath()).absolutePath()),
             QStringList{QStringLiteral("Lumo.db")});
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLibraryBackup)
#include "test_library_backup.moc"
