// The training record in the library file: stored durably, read back newest first, kept when
// its article goes, added to a library made before it existed, absent from a read-only one.
#include "support/ReadOnlyPlace.h"
#include "support/StoreFixture.h"

#include "store/DatabaseSetup.h"
#include "util/Errors.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// toEnd chooses the stop offset: 1600 when read to the end, 420 when stopped early; all other
// fields are fixed.
TReadingRecord Reading(int articleId, const QDateTime &started, bool toEnd = true) {
    TReadingRecord record;
    record.Started = started;
    record.Method = 1;
    record.ArticleId = articleId;
    record.Title = QStringLiteral("桥边的老人");
    record.Book = QStringLiteral("短篇");
    // With 1530 characters in 150.25 active seconds PaceReached is 1530 × 60 / 150.25, about 611
    // per minute.
    record.Characters = 1530;
    record.ActiveSeconds = 150.25;
    record.PaceSet = 600;
    record.ReadToEnd = toEnd;
    record.StopOffset = toEnd ? 1600 : 420;
    return record;
}

// The tables of a library file, read on a connection of its own.
QStringList TablesOf(const QString &path) {
    QStringList tables;
    {
        // The fixed name "t" can be reused because the database and query are gone when the block
        // closes and the name is then removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(path);
        db.open();
        // SQLite's own sqlite_ tables are left out, and names are sorted.
        QSqlQuery query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                       "AND name NOT LIKE 'sqlite_%' ORDER BY name"),
                        db);
        while (query.next()) {
            tables.append(query.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    return tables;
}

} // namespace

class TestReadingRecords : public QObject {
    Q_OBJECT

private slots:
    void recordsComeBackNewestFirstAndOutliveTheirArticle();
    void aRecordIsInTheLibraryFileAloneOnceStored();
    void aLibraryMadeBeforeGetsTheTableAtItsFirstOpen();
    void aReadOnlyLibraryWithoutTheTableHasNoRecordsAndTakesNone();
};

void TestReadingRecords::recordsComeBackNewestFirstAndOutliveTheirArticle() {
    TStoreFixture store;
    const int id = store.InsertArticle(QStringLiteral("短篇"), QStringLiteral("桥边的老人"));
    IBlockService &service = *store.Service();
    // The 250 milliseconds make the round trip prove that stored times keep milliseconds.
    const QDateTime monday(QDate(2026, 12, 7), QTime(21, 5, 30, 250));

    // The first record stops early; the second starts two days later and is read to the end.
    TReadingRecord first = Reading(id, monday, false);
    service.AddReadingRecord(first);
    TReadingRecord second = Reading(id, monday.addDays(2));
    service.AddReadingRecord(second);
    // AddReadingRecord writes the new Id into the record passed in, and later records get larger
    // ids.
    QVERIFY(first.Id > 0);
    QVERIFY(second.Id > first.Id);
    // Only the second record gets a comprehension, so the first must come back without one.
    service.SetComprehension(second.Id, 80);

    const QList<TReadingRecord> all = service.GetReadingRecords();
    QCOMPARE(all.size(), 2);
    // Newest first: the second record started later, so it is at index 0.
    QCOMPARE(all[0].Id, second.Id);
    QCOMPARE(all[0].Started, second.Started); // to the millisecond, in local time
    QCOMPARE(all[0].Comprehension, std::optional<int>(80));
    QVERIFY(!all[1].Comprehension.has_value());
    QCOMPARE(all[1].ActiveSeconds, 150.25);
    QCOMPARE(all[1].StopOffset, 420);
    QVERIFY(!all[1].ReadToEnd);
    QCOMPARE(all[1].Title, QStringLiteral("桥边的老人"));
    QCOMPARE(all[1].PaceReached(), 1530 * 60.0 / 150.25);
    // With comprehension 80 the effective pace is 0.8 times the reached pace.
    QCOMPARE(*all[0].EffectivePace(), all[0].PaceReached() * 0.8);

    // Asking from one day after the first record leaves only the second, which started two days
    // after it.
    QCOMPARE(service.GetReadingRecords(monday.addDays(1)).size(), 1);
    QCOMPARE(service.LastReadingOf(id)->Id, second.Id);
    // An article with no records gives an empty result.
    QVERIFY(!service.LastReadingOf(id + 1));

    // Deleting the article keeps what was read, with its title and book.
    TArticle article;
    article.Id = id;
    const QList<TArticle *> gone{&article};
    service.DeleteArticles(&gone);
    // The article is gone from the library, yet both records remain with the title and book they
    // were stored with.
    QCOMPARE(store.RowCount(), 0);
    QCOMPARE(service.GetReadingRecords().size(), 2);
    QCOMPARE(service.GetReadingRecords().at(0).Book, QStringLiteral("短篇"));
}

void TestReadingRecords::aRecordIsInTheLibraryFileAloneOnceStored() {
    // Written as a user command is: committed with a full sync and checkpointed, so a copy of
    // Lumo.db without its journal files already holds it.
    TStoreFixture store;
    // The record is stored without an article of id 7 being inserted first.
    TReadingRecord record = Reading(7, QDateTime::currentDateTime());
    store.Service()->AddReadingRecord(record);
    const QString copy = store.Folder().FilePath(QStringLiteral("copy.db"));
    QVERIFY(QFile::copy(store.DatabasePath(), copy));
    // Opening the copy as a library of its own finds the record, so it was in Lumo.db and not only
    // in a journal file.
    TBlockServiceImpl fromCopy(copy, store.Settings());
    QCOMPARE(fromCopy.GetReadingRecords().size(), 1);
}

void TestReadingRecords::aLibraryMadeBeforeGetsTheTableAtItsFirstOpen() {
    TStoreFixture store;
    const int id = store.InsertArticle(QStringLiteral("书"), QStringLiteral("题"), "正文");
    store.ReleaseService();
    // Dropping the table makes the file look like a library made before reading records existed.
    store.Exec(QStringLiteral("DROP TABLE READING_RECORD"));
    QVERIFY(!TablesOf(store.DatabasePath()).contains(QStringLiteral("READING_RECORD")));

    TBlockServiceImpl service(store.DatabasePath(), store.Settings());
    QCOMPARE(service.GetReadingRecords().size(), 0);
    // Opening and reading created the table in the file.
    QVERIFY(TablesOf(store.DatabasePath()).contains(QStringLiteral("READING_RECORD")));
    TReadingRecord record = Reading(id, QDateTime::currentDateTime());
    service.AddReadingRecord(record);
    QCOMPARE(service.LastReadingOf(id)->Characters, 1530);
    // Adding the table left the existing article and its text as they were.
    QCOMPARE(service.GetArticleText(id).Lines(), QStringList{QStringLiteral("正文")});
}

void TestReadingRecords::aReadOnlyLibraryWithoutTheTableHasNoRecordsAndTakesNone() {
    TStoreFixture store;
    const int id = store.InsertArticle(QStringLiteral("书"), QStringLiteral("题"));
    store.ReleaseService();
    store.Exec(QStringLiteral("DROP TABLE READING_RECORD"));
    const QByteArray before = store.Folder().ReadFile(QStringLiteral("db/Lumo.db"));
    {
        // Only the db folder is made read-only, so the service cannot add the missing table.
        TReadOnlyPlace place(store.AppDir(), {store.Folder().FilePath(QStringLiteral("db"))});
        if (!place.IsValid()) {
            QSKIP("cannot run as an unprivileged user");
        }
        TBlockServiceImpl service(store.DatabasePath(), store.Settings());
        QVERIFY(service.IsReadOnly());
        QCOMPARE(service.GetReadingRecords().size(), 0);
        QVERIFY(!service.LastReadingOf(id));
        TReadingRecord record = Reading(id, QDateTime::currentDateTime());
        // Storing a record must throw instead of creating the table.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, service.AddReadingRecord(record));
    }
    // The file is byte for byte as before, so no table was added.
    QCOMPARE(store.Folder().ReadFile(QStringLiteral("db/Lumo.db")), before);
}

QTEST_GUILESS_MAIN(TestReadingRecords)
#include "test_reading_records.moc"
