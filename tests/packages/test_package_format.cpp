// The package format: what an import stores from each kind of file, the round trip through
// export and import, the bytes of the package and its readme, and the progress steps.
#include "PackageFixtures.h"

#include "app/Const.h"
#include "packages/LibraryLimit.h"
#include "packages/PackageErrors.h"
#include "packages/PackageFormat.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "packages/PackageReader.h"
#include "packages/PackageReadme.h"
#include "packages/PackageWriter.h"
#include "support/StoreFixture.h"
#include "util/CodePage.h"

#include <QBuffer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace PackageFixtures;

namespace {

// BadFormat is expected when the zlib data itself is wrong or inflates past the limit. Damaged is
// expected when the stream ends early or the document inside it is bad.
const QString BadFormat = QStringLiteral("文件格式不对！");
const QString Damaged = QStringLiteral("文件受损，无法打开后面的文章！");

// A default record with the given title and book. All other values are TRecord's defaults,
// including type 3 and edition PS.A.0.
TRecord Titled(const QString &title, const QString &dir = QStringLiteral("书")) {
    TRecord record;
    record.Title = title;
    record.Dir = dir;
    return record;
}

// Concatenates the records' XML, wraps it in the declaration and root, and compresses it at level
// 9, as a package file.
QByteArray Package(const QList<TRecord> &records) {
    QByteArray body;
    for (const TRecord &record : records) {
        body += RecordXml(record);
    }
    return Zlib(Document(body));
}

// Records every report of a job.
class TProgressRecorder : public IPackageProgress {
public:
    // SetRange is called once per stage, and each call adds a new list to Positions. So
    // Positions.at(i) holds the positions reported during stage i.
    QList<int> Maxima;
    QList<QList<int>> Positions; // the positions of each stage
    QStringList Labels;
    int MessageTurns = 0;

    void SetRange(int maximum) override {
        Maxima << maximum;
        Positions << QList<int>{};
    }
    // Requires a SetRange first, since the position is appended to the list of the current stage.
    void SetPosition(int position) override { Positions.last() << position; }
    void SetLabel(const QString &text) override { Labels << text; }
    // Counts how many times the job lets pending messages through.
    void LetMessagesThrough() override { ++MessageTurns; }
};

// Imports a package file into the fixture's library; the message of the failure, or empty.
QString Import(TStoreFixture &store, const QString &path, int *stored = nullptr) {
    // The import object is declared outside the try, so StoredCount can be read after a failure as
    // well as after a success.
    PackageJobs::TPackageImport import(*store.Service(), path);
    QString message;
    try {
        TSilentProgress progress;
        import.Run(progress);
    } catch (const EMxError &error) {
        message = error.Message();
    }
    if (stored != nullptr) {
        *stored = import.StoredCount();
    }
    return message;
}

// Returns titles in the order store.Rows gives them. The tests expect the row inserted beforehand
// first, then the imported rows in package order.
QStringList StoredTitles(const TStoreFixture &store) {
    QStringList titles;
    for (const TStoreRow &row : store.Rows()) {
        titles << row.Title;
    }
    return titles;
}

} // namespace

class TestPackageFormat : public QObject {
    Q_OBJECT

private slots:
    void importsEachKindOfFile_data();
    void importsEachKindOfFile();
    void storesTheValuesOfARecord();
    void replacesTheSameTitleInTheSameBook();
    void neverLoadsWhatTheDocumentPointsTo();
    void refusesADocumentBeyondTheLimit();
    void failingStoreKeepsTheRecordsBefore_data();
    void failingStoreKeepsTheRecordsBefore();
    void refusesWhatTheLibraryCannotStore();
    void readOnlyLibraryIsRefused();
    void roundTripKeepsEveryArticle();
    void writesOneZlibStreamAtLevelNine();
    void writesTheDocumentAsTheFormatSays();
    void leavesOutCharactersXmlCannotCarry();
    void splitsLongValuesIntoSections();
    void writesTheReadmeBesideThePackage();
    void compressionSteps_data();
    void compressionSteps();
    void exportSteps();
    void importSteps();
    void exportOfManyBlocks();
    void failedExportKeepsTheOldPackage();
    void unwritablePackageGivesThePlatformMessage();
    void missingFileGivesThePlatformMessage();
};

void TestPackageFormat::importsEachKindOfFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("message");

    // Two records in two books. The damaged, cut and padded rows below are all derived from these
    // same bytes.
    const QByteArray good = Package({Titled("一"), Titled("二", "另一本")});
    QTest::newRow("good") << good << QStringList{"一", "二"} << QString();

    QByteArray corrupt = good;
    // XOR with 0x55 on the middle byte corrupts the deflate data itself, and the import reports
    // BadFormat with nothing stored.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    QTest::newRow("damaged deflate data") << corrupt << QStringList{} << BadFormat;

    QByteArray badChecksum = good;
    // A zlib stream ends with its Adler-32 checksum. Flipping the lowest bit of the last byte
    // leaves the deflate data intact, but the check at the end fails.
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 1);
    QTest::newRow("wrong checksum") << badChecksum << QStringList{} << BadFormat;

    // Half the stream: inflating runs out of input before the end. This counts as Damaged, not
    // BadFormat, and no record of the partial document is stored.
    QTest::newRow("cut off") << good.left(good.size() / 2) << QStringList{} << Damaged;
    QTest::newRow("not zlib") << Document(RecordXml(Titled("一"))) << QStringList{} << BadFormat;
    QTest::newRow("gzip instead of zlib")
        << QByteArray::fromHex("1f8b0800000000000003") + good << QStringList{} << BadFormat;
    // An empty file and an empty document both import nothing and give no message.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QString();
    QTest::newRow("empty document") << Zlib(QByteArray()) << QStringList{} << QString();
    // Bytes after the end of the zlib stream are ignored, so both records still arrive.
    QTest::newRow("trailing bytes after the stream")
        << good + QByteArray("trailing garbage") << QStringList{"一", "二"} << QString();

    // A root other than EARTICLE.DB is not an error, but none of its records is taken.
    QTest::newRow("wrong root") << Zlib("<?xml version=\"1.0\" encoding=\"GB2312\"?><Articles>" +
                                        RecordXml(Titled("一")) + "</Articles>")
                                << QStringList{} << QString();
    QTest::newRow("no records") << Zlib(Document(QByteArray())) << QStringList{} << QString();
    QTest::newRow("empty root element")
        << Zlib("<?xml version=\"1.0\"?><EARTICLE.DB/>") << QStringList{} << QString();

    TRecord noWordCount = Titled("二");
    noWordCount.Missing = QStringLiteral("Word_Count");
    // Records are stored one at a time up to the bad one. The first stays; the bad record and the
    // third after it are not stored, and the message is Damaged.
    QTest::newRow("second of three lacks an element")
        << Package({Titled("一"), noWordCount, Titled("三")}) << QStringList{"一"} << Damaged;
    TRecord noTitle = Titled("三");
    noTitle.Missing = QStringLiteral("Title");
    QTest::newRow("third lacks its title")
        << Package({Titled("一"), Titled("二"), noTitle}) << QStringList{"一", "二"} << Damaged;

    TRecord badNumber = Titled("二");
    badNumber.Grade = QStringLiteral("三");
    QTest::newRow("a bad number") << Package({Titled("一"), badNumber}) << QStringList{"一"}
                                  << Damaged;
    TRecord emptyNumber = Titled("一");
    emptyNumber.UseRate.clear();
    // An empty numeric element is refused, not read as 0.
    QTest::newRow("an empty number") << Package({emptyNumber}) << QStringList{} << Damaged;
    TRecord tooLarge = Titled("一");
    // 2147483648 is one past the largest signed 32-bit int, so it is refused. The next row shows
    // that -2147483648, the smallest, is still accepted.
    tooLarge.WordCount = QStringLiteral("2147483648");
    QTest::newRow("a number beyond 32 bits") << Package({tooLarge}) << QStringList{} << Damaged;
    TRecord smallest = Titled("一");
    smallest.WordCount = QStringLiteral("-2147483648");
    QTest::newRow("the smallest 32-bit number")
        << Package({smallest}) << QStringList{"一"} << QString();

    // Neither a type other than 3 nor another edition stops a record from being stored.
    TRecord otherType = Titled("他类");
    otherType.Type = QStringLiteral("5");
    TRecord otherEdition = Titled("他版");
    otherEdition.EditionName = QStringLiteral("PS.B.1");
    QTest::newRow("another type, another edition")
        << Package({otherType, otherEdition}) << QStringList{"他类", "他版"} << QString();

    // Text after the root element makes the document not well-formed, and even the good record
    // before it is not stored. Stray text between records, in the next row, keeps the first
    // record.
    QTest::newRow("not well-formed after good records")
        << Zlib(Document(RecordXml(Titled("一"))) + "<oops>") << QStringList{} << Damaged;
    QTest::newRow("text instead of a record")
        << Zlib(Document(RecordXml(Titled("一")) + "stray text" + RecordXml(Titled("二"))))
        << QStringList{"一"} << Damaged;
    // An element nested inside a value element is refused, and the record holding it is not
    // stored.
    QTest::newRow("element holding an element")
        << Zlib(Document(QByteArray(RecordXml(Titled("一")))
                             .replace("<Author><![CDATA[", "<Author><b/><![CDATA[")))
        << QStringList{} << Damaged;

    // Readers of this format meet layout written by other writers.
    QTest::newRow("whitespace, comments and any element order")
        << Zlib("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<EARTICLE.DB>\r\n  <!-- x -->\r\n"
                "  <Item>\r\n    <Use_Rate>0</Use_Rate><Word_Count> 4 </Word_Count>"
                "<Text><![CDATA[t]]></Text><Dir>" +
                EncodeCodePage936(QStringLiteral("书")) +
                "</Dir><Author/><Type>3</Type><Title>\r\n      <![CDATA[" +
                EncodeCodePage936(QStringLiteral("乱序")) +
                "]]>\r\n    </Title><Grade>+3</Grade><Edition_Name>PS.A.0</Edition_Name>"
                "<Language>zh</Language><Id>1</Id>\r\n  </Item>\r\n</EARTICLE.DB>\r\n")
        << QStringList{"乱序"} << QString();
    // Declaring GBK lets through characters outside GB2312 that code page 936 still encodes.
    QTest::newRow("declared GBK, characters beyond GB2312")
        << Zlib(QByteArray(Document(RecordXml(Titled("朱镕基")))).replace("GB2312", "GBK"))
        << QStringList{"朱镕基"} << QString();
    // The same document converted to UTF-8, with its declaration changed to match. The reader
    // follows the declared encoding.
    QTest::newRow("declared UTF-8")
        << Zlib(DecodeCodePage936(Document(RecordXml(Titled("一"))))
                    .replace(QStringLiteral("GB2312"), QStringLiteral("UTF-8"))
                    .toUtf8())
        << QStringList{"一"} << QString();
    // A lone CR and a CR LF inside a value do not stop the record from being stored.
    QTest::newRow("lone CR and CR LF in a value")
        << Zlib(Document(QByteArray(RecordXml(Titled("一")))
                             .replace("<Author><![CDATA[", "<Author><![CDATA[a\rb\r\nc")))
        << QStringList{"一"} << QString();
}

void TestPackageFormat::importsEachKindOfFile() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    TStoreFixture store;
    // A row that exists before the import and must survive every case, whether the import succeeds
    // or fails.
    store.InsertArticle(QStringLiteral("旧书"), QStringLiteral("旧文"));
    const QString path = store.Folder().WriteFile(QStringLiteral("in.eap"), file);
    int count = -1;
    QCOMPARE(Import(store, path, &count), message);
    QCOMPARE(StoredTitles(store), QStringList{"旧文"} + stored);
    // StoredCount matches the number of rows added, also when the import fails partway.
    QCOMPARE(count, stored.size());

    // Read a second time instead of kept from the first reading, the package gives the same.
    QBuffer device(&file);
    // Calls the reader directly with a callback that only collects titles. It must hand over
    // exactly the records the import stored and fail with the same message.
    device.open(QIODevice::ReadOnly);
    QStringList handed;
    QString secondMessage;
    try {
        TSilentProgress progress;
        PackageReader::ReadPackage(
            device, [&](TArticle &article, const TLineList &) { handed << article.Title; },
            progress, 0, PackageFormat::MaxDocumentBytes, 1);
    } catch (const EMxError &error) {
        secondMessage = error.Message();
    }
    QCOMPARE(handed, stored);
    QCOMPARE(secondMessage, message);
}

void TestPackageFormat::storesTheValuesOfARecord() {
    TStoreFixture store;
    TRecord record;
    record.Id = QStringLiteral("99999");
    record.Language = QStringLiteral("en");
    record.EditionName = QStringLiteral("PS.B.1");
    record.Grade = QStringLiteral("-5");
    record.Type = QStringLiteral("4");
    // A title containing "]]>", which cannot sit inside a single CDATA section as it is.
    record.Title = QStringLiteral("含]]>的标题");
    record.Author = QString();
    record.Dir = QStringLiteral("书");
    record.Text = QStringLiteral("第一行\r\n第二行\r\n");
    record.WordCount = QStringLiteral("6");
    record.UseRate = QStringLiteral("12");
    QByteArray body = RecordXml(record);
    // How a writer keeps "]]>" in a value: two sections, split between "]]" and ">".
    body.replace("]]>" + EncodeCodePage936(QStringLiteral("的标题")),
                 "]]]]><![CDATA[>" + EncodeCodePage936(QStringLiteral("的标题")));
    const QString path = store.Folder().WriteFile(QStringLiteral("in.eap"), Zlib(Document(body)));
    QCOMPARE(Import(store, path), QString());

    const QList<TStoreRow> rows = store.Rows();
    QCOMPARE(rows.size(), 1);
    const TStoreRow &row = rows.first();
    QVERIFY(row.Id != 99999); // the package's Id is never the key
    QCOMPARE(row.Lang, QStringLiteral("en"));
    QCOMPARE(row.EditionName, QStringLiteral("PS.B.1"));
    // A negative grade is kept as written.
    QCOMPARE(row.Grade, -5);
    QCOMPARE(row.Type, 4);
    QCOMPARE(row.Title, QStringLiteral("含]]>的标题"));
    QCOMPARE(row.Author, QString());
    QCOMPARE(row.WordCount.toInt(), 6);
    QCOMPARE(row.UseRate.toInt(), 12);
    // CR LF arrives as LF; the text keeps its lines and gains no empty one.
    QCOMPARE(row.Text, QStringLiteral("第一行\n第二行\r\n"));
    QCOMPARE(store.Service()->GetArticleText(row.Id).Lines(), QStringList({"第一行", "第二行"}));
}

void TestPackageFormat::replacesTheSameTitleInTheSameBook() {
    TStoreFixture store;
    // Four rows exist before the import: the same title in this book and in another book, and two
    // titles matching imported records that differ in type or in edition.
    const int oldId = store.InsertArticle(QStringLiteral("书"), QStringLiteral("同名"));
    const int otherBook = store.InsertArticle(QStringLiteral("别的书"), QStringLiteral("同名"));
    TStoreRow otherType;
    otherType.Title = QStringLiteral("类型");
    otherType.Dir = QStringLiteral("书");
    otherType.Type = 5;
    const int otherTypeId = store.InsertRow(otherType);
    TStoreRow otherEdition;
    otherEdition.Title = QStringLiteral("版本");
    otherEdition.Dir = QStringLiteral("书");
    otherEdition.EditionName = QStringLiteral("PS.B.1");
    const int otherEditionId = store.InsertRow(otherEdition);

    TRecord first = Titled("同名");
    first.Author = QStringLiteral("先");
    TRecord later = Titled("同名");
    later.Author = QStringLiteral("后");
    TRecord sameTitleOtherType = Titled("类型");
    // Two records share one title in one book. Afterwards one row remains, with the later record's
    // author and a new id above the old row's.
    const QString path = store.Folder().WriteFile(
        QStringLiteral("in.eap"), Package({first, later, sameTitleOtherType, Titled("版本")}));
    QCOMPARE(Import(store, path), QString());

    const QList<TStoreRow> same = store.Rows(QStringLiteral("TITLE='同名' AND DIR='书'"));
    QCOMPARE(same.size(), 1);
    QCOMPARE(same.first().Author, QStringLiteral("后"));
    QVERIFY(same.first().Id > oldId);
    // Only rows in the same book are replaced.
    QVERIFY(store.Row(otherBook).has_value());
    // A row of another type is never replaced; the imported one stands beside it.
    QVERIFY(store.Row(otherTypeId).has_value());
    QCOMPARE(store.Rows(QStringLiteral("TITLE='类型'")).size(), 2);
    // A row of type 3 in another edition is replaced all the same.
    QVERIFY(!store.Row(otherEditionId).has_value());
    const QList<TStoreRow> edition = store.Rows(QStringLiteral("TITLE='版本'"));
    QCOMPARE(edition.size(), 1);
    QCOMPARE(edition.first().EditionName, QStringLiteral("PS.A.0"));
}

void TestPackageFormat::neverLoadsWhatTheDocumentPointsTo() {
    TStoreFixture store;
    const QString secret =
        store.Folder().WriteFile(QStringLiteral("secret.txt"), QByteArray("SECRET-CONTENT"));
    const QByteArray record = RecordXml(Titled("一"));
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
    // Each entity expands to ten copies of the one before. a is 10 characters, b is 100, and h is
    // 10^8, all used in one attribute.
    const QByteArray laughs = "<!DOCTYPE EARTICLE.DB [<!ENTITY a \"aaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                              "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                              "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                              "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                              "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                              "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>";
    // A document with a DTD is refused before anything is stored: no external entity, no
    // external DTD, nothing from the network, no entity that expands without end.
    const QList<QByteArray> documents = {
        head + "<!DOCTYPE EARTICLE.DB [<!ENTITY secret SYSTEM \"" +
            QUrl::fromLocalFile(secret).toEncoded() + "\">]><EARTICLE.DB>" +
            QByteArray(record).replace("<Author><![CDATA[", "<Author>&secret;<![CDATA[") +
            "</EARTICLE.DB>",
        head + "<!DOCTYPE EARTICLE.DB SYSTEM \"" + QUrl::fromLocalFile(secret).toEncoded() +
            "\"><EARTICLE.DB>" + record + "</EARTICLE.DB>",
        head + "<!DOCTYPE EARTICLE.DB SYSTEM \"http://127.0.0.1:9/x.dtd\"><EARTICLE.DB>" + record +
            "</EARTICLE.DB>",
        head + laughs + "<EARTICLE.DB>" +
            QByteArray(record).replace("<Record>", "<Record x=\"&h;\">") + "</EARTICLE.DB>",
        // A declaration cut short: the parser makes a document of its own for it, which the
        // reader frees (the sanitizers' leak check sees it).
        head + "<!DOCTYPE EARTICLE.DB [<!ENTITY a\"x\" <EARTICLE.DB>" + record + "</EARTICLE.DB>",
    };
    // Every document is refused as Damaged. RowCount is checked once after the loop, so a record
    // taken from any one of them would show.
    for (const QByteArray &document : documents) {
        QCOMPARE(Import(store, store.Folder().WriteFile("a.eap", Zlib(document))), Damaged);
    }
    QCOMPARE(store.RowCount(), 0);
}

void TestPackageFormat::refusesADocumentBeyondTheLimit() {
    // 8 MiB of zeros in about 8 KB of zlib data, against a limit of 1 MiB.
    QByteArray zeros = Zlib(QByteArray(8 << 20, '\0'));
    QBuffer buffer(&zeros);
    buffer.open(QIODevice::ReadOnly);
    TSilentProgress progress;
    try {
        // Going past the limit given as the third argument ends with EPackageError and BadFormat,
        // the same message as a broken stream.
        PackageReader::Inflate(buffer, progress, 1 << 20);
        QFAIL("inflated beyond the limit");
    } catch (const EPackageError &error) {
        QCOMPARE(error.Message(), BadFormat);
    }
    // Up to the limit the document arrives whole.
    QByteArray small = Zlib(QByteArray(1 << 20, 'a'));
    QBuffer within(&small);
    within.open(QIODevice::ReadOnly);
    QCOMPARE(PackageReader::Inflate(within, progress, 1 << 20).size(), 1 << 20);
}

void TestPackageFormat::failingStoreKeepsTheRecordsBefore_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("title");  // the record the library failed to store
    QTest::addColumn<QString>("reason"); // a part of the library's reason
    // With the trigger, the first record is stored and the second refused. With the lock held, not
    // even the first can be written.
    QTest::newRow("the library refuses the second record") << "trigger" << QStringList{"一"} << "二"
                                                           << "refused by trigger";
    QTest::newRow("another program holds the write lock") << "lock" << QStringList{} << "一"
                                                          << "locked";
}

void TestPackageFormat::failingStoreKeepsTheRecordsBefore() {
    QFETCH(QString, failure);
    QFETCH(QStringList, stored);
    QFETCH(QString, title);
    QFETCH(QString, reason);
    TStoreFixture store;
    // Another program's connection, holding the write lock for the whole import.
    const QString other = QStringLiteral("another-program");
    {
        // A second named connection to the same database file stands for the other program.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(store.DatabasePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        if (failure == QStringLiteral("trigger")) {
            // RAISE(ABORT) makes the insert of the record titled 二 fail with this text, which the
            // import's message must contain.
            QVERIFY(query.exec(
                QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON EARTICLE WHEN "
                               "NEW.TITLE='二' BEGIN SELECT RAISE(ABORT, 'refused by trigger'); "
                               "END")));
        } else {
            // BEGIN IMMEDIATE takes the write lock at once. The handle leaves the block, but the
            // named connection stays open and keeps the lock until the rollback after the import.
            QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
    }
    const QString path = store.Folder().WriteFile(
        QStringLiteral("in.eap"), Package({Titled("一"), Titled("二"), Titled("三")}));
    PackageJobs::TPackageImport import(*store.Service(), path);
    TSilentProgress progress;
    try {
        import.Run(progress);
        QFAIL("the import went on past the failing record");
    } catch (const EPackageError &error) {
        // The package is fine: the message names the library and its reason.
        QVERIFY(error.Message() != Damaged);
        // The message starts with the store-failure text for the failing record's title and goes
        // on to include the library's reason.
        QVERIFY2(error.Message().startsWith(Const::Message(Const::PackageStoreFailed, title)),
                 qPrintable(error.Message()));
        QVERIFY2(error.Message().contains(reason), qPrintable(error.Message()));
    }
    // Releases the lock before the rows are read. In the trigger case there is no open
    // transaction, and the rollback does nothing.
    QSqlDatabase::database(other).rollback();
    QSqlDatabase::removeDatabase(other);
    // Count and titles together show which records were stored before the failure: one with the
    // trigger, none with the lock.
    QCOMPARE(import.StoredCount(), stored.size());
    QCOMPARE(StoredTitles(store), stored);
}

void TestPackageFormat::refusesWhatTheLibraryCannotStore() {
    // A record longer than a row of the library is refused before anything is stored; the
    // library's own limit is SQLite's, far above what a test should write.
    QVERIFY(LibraryRowLimitBytes() >= 1'000'000);
    TStoreFixture store;
    TRecord longOne = Titled("长文");
    // 3000 copies of one character: too long against a limit of 5000 and within a limit of 20000.
    longOne.Text = QString(3000, QChar(u'长'));
    const QString path = store.Folder().WriteFile(QStringLiteral("in.eap"),
                                                  Package({Titled("一"), longOne, Titled("三")}));
    QStringList handed;
    TSilentProgress progress;
    try {
        // The last argument replaces the library's own row limit. The oversized record is found
        // before the callback sees any record, even the one before it.
        PackageJobs::ReadPackage(
            path, [&](TArticle &article, const TLineList &) { handed << article.Title; }, progress,
            5000);
        QFAIL("a record beyond the limit was taken");
    } catch (const EPackageError &error) {
        // The expected message has the limit filled in and "%s" replaced by the record's title.
        QCOMPARE(error.Message(), Const::Message(Const::PackageRecordTooLong, 5000)
                                      .replace(QStringLiteral("%s"), QStringLiteral("长文")));
    }
    QCOMPARE(handed, QStringList());
    // Within the limit the same package is read whole.
    PackageJobs::ReadPackage(
        path, [&](TArticle &article, const TLineList &) { handed << article.Title; }, progress,
        20000);
    QCOMPARE(handed, QStringList({"一", "长文", "三"}));
}

void TestPackageFormat::readOnlyLibraryIsRefused() {
    TStoreFixture store;
    // The decorator passes every call on to the real service but answers IsReadOnly with true.
    auto readOnly = std::make_shared<TServiceDecorator>(store.Service());
    readOnly->ReadOnly = true;
    const QString path =
        store.Folder().WriteFile(QStringLiteral("in.eap"), Package({Titled("一")}));
    PackageJobs::TPackageImport import(*readOnly, path);
    TSilentProgress progress;
    try {
        import.Run(progress);
        QFAIL("a read-only library took an import");
    } catch (const EMxError &error) {
        QCOMPARE(error.Message(), Const::Message(Const::ReadOnlyLibraryImport));
    }
    // Nothing was stored, even though the real service underneath could write.
    QCOMPARE(store.RowCount(), 0);
}

void TestPackageFormat::roundTripKeepsEveryArticle() {
    TStoreFixture from;
    struct TArticleCase {
        QString Dir, Title, Author, Text;
    };
    // The cases cover CR LF text, an empty author, characters beyond GBK including ones outside
    // the Basic Multilingual Plane, XML markup and "]]>" in values, and empty text.
    const QList<TArticleCase> cases = {
        {"红楼梦", "第一回", "曹雪芹", "甄士隐梦幻识通灵\r\n贾雨村风尘怀闺秀\r\n"},
        {"红楼梦", "无作者", "", "一行"},
        {"人名", "朱镕基", "GBK 以外：\U0001F600 \U00020000", "镕、堃、喆\r\n\U00020001\r\n"},
        {"English", "A ]]> B", "x & y <z>", "Hello world\r\n\r\nlast line\r\n"},
        {"空", "空文", "佚名", ""},
    };
    QList<int> ids;
    for (const TArticleCase &c : cases) {
        TStoreRow row;
        row.Dir = c.Dir;
        row.Title = c.Title;
        row.Author = c.Author;
        row.Text = c.Text;
        row.WordCount = 42;
        row.UseRate = 3;
        ids << from.InsertRow(row);
    }
    std::unique_ptr<TBookList> books = from.Service()->GetArticles();
    QList<TArticle *> articles;
    // Collects the articles in library-tree order. The loop below pairs them by index with the
    // rows the import stored.
    for (const auto &book : *books) {
        for (const auto &entry : book.Item->Articles) {
            articles << entry.Item.get();
        }
    }
    const QString path = from.Folder().FilePath(QStringLiteral("out.eap"));
    TSilentProgress progress;
    PackageJobs::ExportPackage(*from.Service(), articles, path, progress);

    TStoreFixture to;
    QCOMPARE(Import(to, path), QString());
    const QList<TStoreRow> rows = to.Rows();
    QCOMPARE(rows.size(), cases.size());
    for (int i = 0; i < rows.size(); ++i) {
        const TArticle *article = articles.at(i);
        const TStoreRow &row = rows.at(i);
        QCOMPARE(row.Title, article->Title);
        QCOMPARE(row.Author, article->Author);
        QCOMPARE(row.Dir, article->Dir);
        QCOMPARE(row.WordCount.toInt(), 42);
        QCOMPARE(row.UseRate.toInt(), 3);
        // Texts are compared as lines, because the stored form of line ends changes on the way
        // through.
        QCOMPARE(to.Service()->GetArticleText(row.Id).Lines(),
                 from.Service()->GetArticleText(article->Id).Lines());
        // A CR LF may remain only as the last two characters. Line breaks inside the text come
        // back as LF.
        QVERIFY(!row.Text.contains(QStringLiteral("\r\n")) ||
                row.Text.indexOf("\r\n") == row.Text.size() - 2);
    }
}

void TestPackageFormat::writesOneZlibStreamAtLevelNine() {
    TStoreFixture store;
    store.InsertArticle(QStringLiteral("书"), QStringLiteral("一"), QStringLiteral("正文"));
    std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    const QString path = store.Folder().FilePath(QStringLiteral("out.eap"));
    TSilentProgress progress;
    PackageJobs::ExportPackage(*store.Service(), {books->At(0)->Articles.At(0)}, path, progress);
    const QByteArray file = store.Folder().ReadFile(QStringLiteral("out.eap"));
    // 0x78 0xDA is the zlib header that marks the highest compression level.
    QCOMPARE(file.left(2), QByteArray("\x78\xDA"));
    // Nothing before or after the stream: inflating all of it gives the document.
    QVERIFY(Inflated(file).startsWith(PackageFormat::Declaration));
    // The exported file must equal compress2 at level 9 of its own inflated document, with no
    // extra bytes before or after the stream.
    QCOMPARE(Zlib(Inflated(file)), file);
}

void TestPackageFormat::writesTheDocumentAsTheFormatSays() {
    TStoreFixture store;
    TStoreRow row;
    row.Dir = QStringLiteral("书");
    row.Title = QStringLiteral("题");
    row.Author = QString();
    row.Text = QStringLiteral("甲\r\n乙");
    row.WordCount = 2;
    // A negative use rate must be written unchanged as -1.
    row.UseRate = -1;
    const int id = store.InsertRow(row);
    std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    QStringList readme;
    TSilentProgress progress;
    // Returns the uncompressed document and fills readme with one "[Dir] Title" line per article.
    const QByteArray document = PackageWriter::BuildPackageDocument(
        *store.Service(), {books->At(0)->Articles.At(0)}, progress, readme);
    // The text gains a trailing CR LF: 甲\r\n乙 is written as 甲\r\n乙\r\n. The Id is the row's own
    // id, and an empty author becomes an empty CDATA section.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><EARTICLE.DB><Record><Id><![CDATA[" +
        QByteArray::number(id) +
        "]]></Id><Language><![CDATA[zh]]></Language><Edition_Name><![CDATA[PS.A.0]]>"
        "</Edition_Name><Grade><![CDATA[3]]></Grade><Type><![CDATA[3]]></Type><Title><![CDATA[" +
        EncodeCodePage936(QStringLiteral("题")) +
        "]]></Title><Author><![CDATA[]]></Author><Dir><![CDATA[" +
        EncodeCodePage936(QStringLiteral("书")) + "]]></Dir><Text><![CDATA[" +
        EncodeCodePage936(QStringLiteral("甲\r\n乙\r\n")) +
        "]]></Text><Word_Count><![CDATA[2]]></Word_Count><Use_Rate><![CDATA[-1]]></Use_Rate>"
        "</Record></EARTICLE.DB>";
    QCOMPARE(document, expected);
    QCOMPARE(readme, QStringList{"[书] 题"});
}

void TestPackageFormat::leavesOutCharactersXmlCannotCarry() {
    TStoreFixture from;
    TStoreRow row;
    row.Dir = QStringLiteral("书");
    row.Title = QStringLiteral("控\x01制\x1b符");
    row.Text = QStringLiteral("a\x0c\x7f\x02"
                              "b\tc");
    from.InsertRow(row);
    std::unique_ptr<TBookList> books = from.Service()->GetArticles();
    const QString path = from.Folder().FilePath(QStringLiteral("out.eap"));
    TSilentProgress progress;
    PackageJobs::ExportPackage(*from.Service(), {books->At(0)->Articles.At(0)}, path, progress);
    TStoreFixture to;
    QCOMPARE(Import(to, path), QString());
    // Characters XML 1.0 does not allow are dropped: 0x01 and 0x1B from the title, 0x0C and 0x02
    // from the text. 0x7F and the tab, which XML allows, stay, and the text gains its CR LF.
    QCOMPARE(to.Rows().first().Title, QStringLiteral("控制符"));
    QCOMPARE(to.Rows().first().Text, QStringLiteral("a\x7f"
                                                    "b\tc\r\n"));
}

void TestPackageFormat::splitsLongValuesIntoSections() {
    // Parsers refuse one text node above 10 MB: 6 million characters are 12 MB here.
    TArticle article = NewLibraryArticle(QStringLiteral("书"), QStringLiteral("长"), QString());
    TStoreFixture store;
    // The text also ends with "]]>尾", so the split that keeps "]]>" must work within the same
    // value as the splits for length.
    const QString text = QString(6'000'000, QChar(u'长')) + QStringLiteral("]]>尾");
    auto service = std::make_shared<TServiceDecorator>(store.Service());
    TStoreRow row;
    row.Dir = QStringLiteral("书");
    row.Title = QStringLiteral("长");
    row.Text = text;
    store.InsertRow(row);
    std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    QStringList readme;
    TSilentProgress progress;
    const QByteArray document = PackageWriter::BuildPackageDocument(
        *service, {books->At(0)->Articles.At(0)}, progress, readme);
    QString arrived;
    // The callback joins lines with '|'. The text holds no line break, so it arrives as one line
    // that should equal the whole text.
    PackageReader::ReadDocument(
        document, [&](TArticle &, const TLineList &lines) { arrived = lines.Lines().join('|'); },
        progress);
    // The sizes are compared first, so a failure reports two lengths instead of printing millions
    // of characters.
    QCOMPARE(arrived.size(), text.size());
    QVERIFY(arrived == text);
}

void TestPackageFormat::writesTheReadmeBesideThePackage() {
    TStoreFixture store;
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第一回"));
    store.InsertArticle(QStringLiteral("红楼梦"), QStringLiteral("第二回"));
    std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    // The second article is passed first. The readme keeps the order given, not the library's
    // order.
    const QList<TArticle *> articles = {books->At(0)->Articles.At(1), books->At(0)->Articles.At(0)};
    const QString path = store.Folder().FilePath(QStringLiteral("第一批.eap"));
    TSilentProgress progress;
    PackageJobs::ExportPackage(*store.Service(), articles, path, progress);

    // The readme's path is the package path with 说明.txt appended, not a file named 说明.txt in the
    // folder.
    QCOMPARE(PackageReadme::PathFor(path), path + QStringLiteral("说明.txt"));
    QVERIFY(!store.Folder().Exists(QStringLiteral("说明.txt")));
    // One "[Dir] Title" line per article ending in CR LF, then CR CR LF, a line of asterisks and
    // the download line, all in code page 936.
    const QByteArray expected =
        EncodeCodePage936(QStringLiteral("[红楼梦] 第二回\r\n[红楼梦] 第一回\r\n\r\r\n"
                                         "**********************************\r\n") +
                          Const::Message(Const::ReadmeDownloadLine) + QStringLiteral("\r\n"));
    QCOMPARE(store.Folder().ReadFile(QStringLiteral("第一批.eap说明.txt")), expected);
    QVERIFY(Const::Message(Const::ReadmeDownloadLine)
                .startsWith(QStringLiteral("eap文件需要用\"明心轩阅读器\"打开，下载地址：http")));
}

void TestPackageFormat::compressionSteps_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maximum");
    // The maximum is the number of whole 16534-byte blocks: 16533 gives 0, 49602 gives 3, and
    // 49603 still gives 3. The remaining byte gets no step of its own.
    QTest::newRow("smaller than one block") << 16533 << 0;
    QTest::newRow("exactly three blocks") << 3 * 16534 << 3;
    QTest::newRow("three blocks and a rest") << 3 * 16534 + 1 << 3;
    QTest::newRow("empty") << 0 << 0;
}

void TestPackageFormat::compressionSteps() {
    QFETCH(int, size);
    QFETCH(int, maximum);
    QByteArray document(size, '\0');
    for (int i = 0; i < size; ++i) {
        // Letters stepped by 7919 modulo 26, so the document is not one repeated byte.
        document[i] = static_cast<char>('a' + (i * 7919) % 26);
    }
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    TProgressRecorder progress;
    PackageWriter::CompressToDevice(document, buffer, progress);
    QCOMPARE(progress.Maxima, QList<int>{maximum});
    QList<int> steps;
    for (int k = 1; k <= maximum; ++k) {
        steps << k;
    }
    QCOMPARE(progress.Positions.first(), steps);
    // One message turn per step, and none when the range is 0.
    QCOMPARE(progress.MessageTurns, maximum);
    // The label is set once, with nothing after the word.
    QCOMPARE(progress.Labels, QStringList{"正在压缩 "});
    QCOMPARE(Inflated(file), document); // complete, the rest included
}

void TestPackageFormat::exportSteps() {
    TStoreFixture store;
    for (const char *title : {"一", "二", "三"}) {
        store.InsertArticle(QStringLiteral("书"), QString::fromUtf8(title));
    }
    std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    QList<TArticle *> articles;
    for (const auto &entry : books->At(0)->Articles) {
        articles << entry.Item.get();
    }
    TProgressRecorder progress;
    PackageJobs::ExportPackage(*store.Service(), articles,
                               store.Folder().FilePath(QStringLiteral("out.eap")), progress);
    // Two stages: three articles read, then compression with a range of 0, since this small
    // document fills no whole block.
    QCOMPARE(progress.Maxima, QList<int>({3, 0}));
    QCOMPARE(progress.Positions.first(), QList<int>({1, 2, 3}));
    QCOMPARE(progress.Labels,
             QStringList({"正在导出 一", "正在导出 二", "正在导出 三", "正在压缩 "}));
    // Messages are let through once per article, and the compression stage adds none here.
    QCOMPARE(progress.MessageTurns, 3);
}

void TestPackageFormat::importSteps() {
    TStoreFixture store;
    QList<TRecord> records;
    for (int i = 1; i <= 40; ++i) {
        TRecord record = Titled(QStringLiteral("文%1").arg(i));
        // Text that does not compress, so that the file spans several blocks.
        QString text;
        QRandomGenerator random(static_cast<quint32>(i));
        for (int k = 0; k < 2000; ++k) {
            text += QChar(static_cast<char16_t>(0x4E00 + random.bounded(20000)));
        }
        record.Text = text;
        records << record;
    }
    const QByteArray file = Package(records);
    // The inflate stage's range is the compressed file's size counted in whole 16534-byte blocks.
    const int blocks = static_cast<int>(file.size() / 16534);
    QVERIFY(blocks >= 3);
    const QString path = store.Folder().WriteFile(QStringLiteral("in.eap"), file);
    TProgressRecorder progress;
    PackageJobs::TPackageImport import(*store.Service(), path);
    import.Run(progress);

    QCOMPARE(progress.Maxima, QList<int>({blocks, 40}));
    const QList<int> inflateSteps = progress.Positions.at(0);
    QVERIFY(!inflateSteps.isEmpty());
    QVERIFY(std::is_sorted(inflateSteps.begin(), inflateSteps.end()));
    // Positions must rise and stay within the range. The test does not fix how many there are.
    QVERIFY(inflateSteps.last() <= blocks);
    // Window messages are let through after each block and again after each record.
    QVERIFY(progress.MessageTurns >= inflateSteps.size() + 40);
    // The store stage reports once per record and ends at 40.
    QCOMPARE(progress.Positions.at(1).size(), 40);
    QCOMPARE(progress.Positions.at(1).last(), 40);
    QCOMPARE(progress.Labels.first(), QStringLiteral("正在解压 "));
    QCOMPARE(progress.Labels.at(1), QStringLiteral("正在导入 文1"));
    QCOMPARE(progress.Labels.last(), QStringLiteral("正在导入 文40"));
}

void TestPackageFormat::exportOfManyBlocks() {
    // The document's blocks are compressed while it is being built: the package is still the
    // one zlib stream of the whole document, with one step per block.
    TStoreFixture store;
    QRandomGenerator random(5);
    for (int i = 1; i <= 30; ++i) {
        QString text;
        for (int k = 0; k < 3000; ++k) {
            text += QChar(static_cast<char16_t>(0x4E00 + random.bounded(20000)));
        }
        store.InsertArticle(QStringLiteral("书"), QStringLiteral("文%1").arg(i), text);
    }
    std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    QList<TArticle *> articles;
    for (const auto &entry : books->At(0)->Articles) {
        articles << entry.Item.get();
    }
    QStringList readme;
    TSilentProgress silent;
    const QByteArray document =
        PackageWriter::BuildPackageDocument(*store.Service(), articles, silent, readme);
    // Here the block count comes from the uncompressed document and PackageFormat::BlockSize,
    // whereas the import counts blocks of the compressed file.
    const int blocks = static_cast<int>(document.size() / PackageFormat::BlockSize);
    QVERIFY(blocks >= 8);

    TProgressRecorder progress;
    PackageJobs::ExportPackage(*store.Service(), articles,
                               store.Folder().FilePath(QStringLiteral("out.eap")), progress);
    const QByteArray file = store.Folder().ReadFile(QStringLiteral("out.eap"));
    QCOMPARE(Inflated(file), document);
    // Compressing block by block must give the same bytes as one compress2 call over the whole
    // document.
    QCOMPARE(file, Zlib(document));
    // The stages in order: 30 articles, then the blocks. The steps run 1 to blocks, with none for
    // the rest.
    QCOMPARE(progress.Maxima, QList<int>({30, blocks}));
    QList<int> steps;
    for (int k = 1; k <= blocks; ++k) {
        steps << k;
    }
    QCOMPARE(progress.Positions.at(1), steps);
    // One message turn per article and one per block.
    QCOMPARE(progress.MessageTurns, 30 + blocks);
}

void TestPackageFormat::failedExportKeepsTheOldPackage() {
    TStoreFixture store;
    // Long enough that blocks of it are being compressed when the export fails.
    store.InsertArticle(QStringLiteral("书"), QStringLiteral("一"), QString(100000, u'字'));
    store.InsertArticle(QStringLiteral("书"), QStringLiteral("二"));
    std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    const QList<TArticle *> articles = {books->At(0)->Articles.At(0), books->At(0)->Articles.At(1)};
    // An existing file at the target, whose bytes must survive the failed export.
    const QString path = store.Folder().WriteFile(QStringLiteral("out.eap"), "old package");
    auto failing = std::make_shared<TServiceDecorator>(store.Service());
    // The hook throws a database error when the second article's text is read, after the first
    // article's 100000 characters are already in the document.
    failing->BeforeGetArticleText = [&](int id) {
        if (id == articles.at(1)->Id) {
            throw EDatabaseError(QStringLiteral("disk I/O error"));
        }
    };
    TSilentProgress progress;
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             PackageJobs::ExportPackage(*failing, articles, path, progress));
    QCOMPARE(store.Folder().ReadFile(QStringLiteral("out.eap")), QByteArray("old package"));
    // Afterwards only out.eap matches the pattern, so no temporary or partial file remains beside
    // it.
    QCOMPARE(QDir(store.AppDir()).entryList(QStringList{"out.eap*"}, QDir::Files),
             QStringList{"out.eap"});
}

void TestPackageFormat::unwritablePackageGivesThePlatformMessage() {
    TStoreFixture store;
    store.InsertArticle(QStringLiteral("书"), QStringLiteral("一"));
    std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    // A folder that is a file: nothing can be created below it, not even by root.
    store.Folder().WriteFile(QStringLiteral("plain"), "x");
    const QString path = store.Folder().FilePath(QStringLiteral("plain/out.eap"));
    TSilentProgress progress;
    try {
        PackageJobs::ExportPackage(*store.Service(), {books->At(0)->Articles.At(0)}, path,
                                   progress);
        QFAIL("wrote below a file");
    } catch (const EWriteError &error) {
        // The message is whatever the platform reported; the test only checks that there is one.
        QVERIFY(!error.Message().isEmpty());
    }
    QVERIFY(!QFileInfo::exists(path));
}

void TestPackageFormat::missingFileGivesThePlatformMessage() {
    TStoreFixture store;
    const QString message = Import(store, store.Folder().FilePath(QStringLiteral("gone.eap")));
    QVERIFY(!message.isEmpty());
    // A missing file gets a message of its own, not the one for a bad or damaged package.
    QVERIFY(message != BadFormat && message != Damaged);
}

QTEST_GUILESS_MAIN(TestPackageFormat)
#include "test_package_format.moc"
