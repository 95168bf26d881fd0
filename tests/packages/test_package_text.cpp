// The text of a package as other writers write it and as readers limited to code page 936
// read it: the euro byte, characters beyond code page 936, one CDATA section per value, line
// breaks across sections, a long value in one section, cut streams and files that are no
// regular files.
#include "PackageFixtures.h"

#include "app/Const.h"
#include "packages/DocumentText.h"
#include "packages/ExportNotes.h"
#include "packages/PackageErrors.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "packages/PackageReader.h"
#include "packages/PackageReadme.h"
#include "packages/PackageWriter.h"
#include "support/StoreFixture.h"
#include "util/CodePage.h"

#include <QBuffer>
#include <QtTest>

#include <sys/stat.h>

using namespace PackageFixtures;

namespace {

const QString Damaged = QStringLiteral("文件受损，无法打开后面的文章！");

TRecord Titled(const QString &title) {
    TRecord record;
    record.Title = title;
    return record;
}

// The records a package file holds, read as the import reads it; the message of the
// failure, or empty.
struct TReadResult {
    QList<TArticle> Articles;
    QStringList Texts; // each text's stored form
    QString Message;
};

TReadResult ReadFile(const QString &path) {
    TReadResult result;
    TSilentProgress progress;
    try {
        PackageJobs::ReadPackage(
            path,
            [&](TArticle &article, const TLineList &lines) {
                result.Articles << article;
                result.Texts << lines.Text();
            },
            progress);
    } catch (const EMxError &error) {
        result.Message = error.Message();
    }
    return result;
}

// Exports the given rows of a fresh library; the package's path.
QString Export(TStoreFixture &store, const QList<TStoreRow> &rows,
               PackageWriter::TDocumentFindings *findings = nullptr) {
    for (const TStoreRow &row : rows) {
        store.InsertRow(row);
    }
    const std::unique_ptr<TBookList> books = store.Service()->GetArticles();
    QList<TArticle *> articles;
    for (const auto &book : *books) {
        for (const auto &entry : book.Item->Articles) {
            articles << entry.Item.get();
        }
    }
    const QString path = store.Folder().FilePath(QStringLiteral("out.eap"));
    TSilentProgress progress;
    PackageJobs::ExportPackage(*store.Service(), articles, path, progress, findings);
    return path;
}

TStoreRow Row(const QString &title, const QString &text) {
    TStoreRow row;
    row.Dir = QStringLiteral("书");
    row.Title = title;
    row.Text = text;
    return row;
}

// Counts the progress reports while a document is read.
class TTurnCounter : public IPackageProgress {
public:
    int Turns = 0;
    void SetRange(int) override {}
    void SetPosition(int) override {}
    void SetLabel(const QString &) override {}
    void LetMessagesThrough() override { ++Turns; }
};

} // namespace

class TestPackageText : public QObject {
    Q_OBJECT

private slots:
    void readsTheEuroByte_data();
    void readsTheEuroByte();
    void writesTheEuroAsOneByte();
    void keepsAndReportsCharactersBeyondCodePage936();
    void writesEachValueInOneSection_data();
    void writesEachValueInOneSection();
    void joinsALineBreakSplitAcrossSections_data();
    void joinsALineBreakSplitAcrossSections();
    void readsOneLongSection_data();
    void readsOneLongSection();
    void cutStreamIsDamaged_data();
    void cutStreamIsDamaged();
    void refusesFilesThatAreNotRegular();
};

void TestPackageText::readsTheEuroByte_data() {
    QTest::addColumn<QByteArray>("declared"); // the encoding the declaration names
    QTest::newRow("GB2312") << QByteArray("GB2312");
    QTest::newRow("GBK") << QByteArray("GBK");
    QTest::newRow("CP936") << QByteArray("cp936");
}

void TestPackageText::readsTheEuroByte() {
    // A writer that works in code page 936 writes the euro as 0x80; the records around it
    // arrive too, the euro in every kind of value.
    QFETCH(QByteArray, declared);
    TRecord euro = Titled(QStringLiteral("价格€"));
    euro.Author = QStringLiteral("€");
    euro.Dir = QStringLiteral("欧元€书");
    euro.Text = QStringLiteral("100€，亐€\r\n");
    const QByteArray document =
        QByteArray(Document(RecordXml(Titled("前")) + RecordXml(euro) + RecordXml(Titled("后"))))
            .replace("GB2312", declared);
    QVERIFY(document.contains("\x80"));
    TStoreFixture store;
    const TReadResult read =
        ReadFile(store.Folder().WriteFile(QStringLiteral("in.eap"), Zlib(document)));
    QCOMPARE(read.Message, QString());
    QCOMPARE(read.Articles.size(), 3);
    QCOMPARE(read.Articles.at(1).Title, QStringLiteral("价格€"));
    QCOMPARE(read.Articles.at(1).Author, QStringLiteral("€"));
    QCOMPARE(read.Articles.at(1).Dir, QStringLiteral("欧元€书"));
    QCOMPARE(read.Texts.at(1), QStringLiteral("100€，亐€\r\n"));
}

void TestPackageText::writesTheEuroAsOneByte() {
    TStoreFixture store;
    const QString path = Export(store, {Row(QStringLiteral("欧元€"), QStringLiteral("1€"))});
    const QByteArray document = Inflated(store.Folder().ReadFile(QStringLiteral("out.eap")));
    QVERIFY(document.contains("<Title><![CDATA[" + EncodeCodePage936(QStringLiteral("欧元")) +
                              "\x80]]></Title>"));
    QVERIFY(document.contains("<Text><![CDATA[1\x80\r\n]]></Text>"));
    QVERIFY(!document.contains("\xA2\xE3"));
    const QByteArray readme = store.Folder().ReadFile(QStringLiteral("out.eap说明.txt"));
    QVERIFY(readme.startsWith("[" + EncodeCodePage936(QStringLiteral("书")) + "] " +
                              EncodeCodePage936(QStringLiteral("欧元")) + "\x80\r\n"));
    // A package without characters beyond code page 936 has nothing to tell.
    PackageWriter::TDocumentFindings findings;
    TStoreFixture other;
    Export(other, {Row(QStringLiteral("欧元€"), QStringLiteral("1€"))}, &findings);
    QCOMPARE(ExportNotes(findings), QString());
    QCOMPARE(ReadFile(path).Texts, QStringList{"1€\r\n"});
}

void TestPackageText::keepsAndReportsCharactersBeyondCodePage936() {
    TStoreFixture store;
    PackageWriter::TDocumentFindings findings;
    const QString path =
        Export(store,
               {Row(QStringLiteral("甲"), QStringLiteral("表情😀与𠀀\r\n")),
                Row(QStringLiteral("乙"), QStringLiteral("全在代码页936之内€\r\n")),
                Row(QStringLiteral("丙•©®™«»ßñ・"), QStringLiteral("正文\r\n")),
                Row(QStringLiteral("丁"), QStringLiteral("控制\x01符\x1b\r\n"))},
               &findings);
    QCOMPARE(findings.OutsideCodePage, QStringList({"[书] 甲", "[书] 丙•©®™«»ßñ・"}));
    QCOMPARE(findings.ControlsDropped, QStringList{"[书] 丁"});
    const QString notes = ExportNotes(findings);
    QVERIFY(notes.startsWith(Const::Message(Const::ExportOutsideCodePage)));
    QVERIFY(notes.contains(QStringLiteral("\n[书] 甲\n[书] 丙•©®™«»ßñ・\n\n") +
                           Const::Message(Const::ExportControlsDropped) +
                           QStringLiteral("\n[书] 丁")));
    QVERIFY(!notes.contains(QStringLiteral("乙")));

    // Nothing is lost on the way through this program.
    const TReadResult read = ReadFile(path);
    QCOMPARE(read.Message, QString());
    QCOMPARE(read.Texts.at(0), QStringLiteral("表情😀与𠀀\r\n"));
    QCOMPARE(read.Articles.at(2).Title, QStringLiteral("丙•©®™«»ßñ・"));
    QCOMPARE(read.Texts.at(3), QStringLiteral("控制符\r\n"));
}

void TestPackageText::writesEachValueInOneSection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sections"); // in the Text element
    const qsizetype oldSplit = qsizetype(1) << 20;
    QString crlfAtOldSplit =
        QString(oldSplit - 1, QChar(u'字')) + QStringLiteral("\r\n") + QString(1000, QChar(u'尾'));
    QTest::newRow("CR LF at the old split point") << crlfAtOldSplit << 1;
    QTest::newRow("LF first after the old split point")
        << QString(oldSplit, QChar(u'a')) + QStringLiteral("\r\nb") << 1;
    QTest::newRow("two and a half times the old section")
        << QString(oldSplit * 5 / 2, QChar(u'长')) << 1;
    QTest::newRow("the end of a section in the text, split there only")
        << QStringLiteral("a]]>b]]>\r\nc") << 3;
}

void TestPackageText::writesEachValueInOneSection() {
    QFETCH(QString, text);
    QFETCH(int, sections);
    TStoreFixture store;
    const QString path = Export(store, {Row(QStringLiteral("长"), text)});
    const QByteArray document = Inflated(store.Folder().ReadFile(QStringLiteral("out.eap")));
    const qsizetype start = document.indexOf("<Text>");
    const qsizetype end = document.indexOf("</Text>");
    QCOMPARE(document.mid(start, end - start).count("<![CDATA["), sections);
    // Read back: the text as it went out, with no line break more or less.
    const TReadResult read = ReadFile(path);
    QCOMPARE(read.Message, QString());
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QVERIFY(read.Texts.first() == expected + QStringLiteral("\r\n"));
}

void TestPackageText::joinsALineBreakSplitAcrossSections_data() {
    QTest::addColumn<QByteArray>("value");  // the Text element's content
    QTest::addColumn<QByteArray>("parsed"); // that content as the parser is handed it
    QTest::addColumn<QString>("text");      // as stored
    QTest::newRow("CR | LF is one line break")
        << QByteArray("<![CDATA[a\r]]><![CDATA[\nb]]>")
        << QByteArray("<![CDATA[a]]><![CDATA[\nb]]>") << "a\nb\r\n";
    QTest::newRow("LF | LF are two")
        << QByteArray("<![CDATA[a\n]]><![CDATA[\nb]]>")
        << QByteArray("<![CDATA[a\n]]><![CDATA[\nb]]>") << "a\n\nb\r\n";
    QTest::newRow("CR | CR LF are two")
        << QByteArray("<![CDATA[a\r]]><![CDATA[\r\nb]]>")
        << QByteArray("<![CDATA[a\n]]><![CDATA[\nb]]>") << "a\n\nb\r\n";
    QTest::newRow("CR | a letter") << QByteArray("<![CDATA[a\r]]><![CDATA[b]]>")
                                   << QByteArray("<![CDATA[a\n]]><![CDATA[b]]>") << "a\nb\r\n";
    QTest::newRow("CR | LF at the very end")
        << QByteArray("<![CDATA[a\r]]><![CDATA[\n]]>") << QByteArray("<![CDATA[a]]><![CDATA[\n]]>")
        << "a\r\n";
    QTest::newRow("CR LF and CR within a section")
        << QByteArray("<![CDATA[a\r\nb\rc]]>") << QByteArray("<![CDATA[a\nb\nc]]>")
        << "a\nb\nc\r\n";
    QTest::newRow("CR outside a section is a line break of its own")
        << QByteArray("x\r<![CDATA[\ny]]>") << QByteArray("x\n<![CDATA[\ny]]>") << "x\n\ny\r\n";
}

void TestPackageText::joinsALineBreakSplitAcrossSections() {
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, parsed);
    QFETCH(QString, text);
    QByteArray record = RecordXml(Titled("一"));
    record.replace(QByteArray("<Text><![CDATA[") + EncodeCodePage936(QStringLiteral("正文\r\n")) +
                       "]]></Text>",
                   "<Text>" + value + "</Text>");
    const QByteArray document = Document(record);
    // The same, however the text reaches the parser: whole, or in pieces of one byte.
    TStoreFixture store;
    const TReadResult read =
        ReadFile(store.Folder().WriteFile(QStringLiteral("in.eap"), Zlib(document)));
    QCOMPARE(read.Message, QString());
    QCOMPARE(read.Texts, QStringList{text});
    qsizetype at = 0;
    TDocumentText pieces([&](char *out, qsizetype) {
        if (at == document.size()) {
            return qsizetype(0);
        }
        *out = document.at(at++);
        return qsizetype(1);
    });
    QByteArray handed;
    char buffer[7];
    for (qsizetype count = pieces.Read(buffer, sizeof buffer); count > 0;
         count = pieces.Read(buffer, sizeof buffer)) {
        handed.append(buffer, count);
    }
    QVERIFY(handed.contains("<Text>" + parsed + "</Text>"));
    QVERIFY(!handed.contains('\r'));
}

void TestPackageText::readsOneLongSection_data() {
    QTest::addColumn<qint64>("keepBytes"); // values kept from the first reading
    QTest::addColumn<int>("readings");
    QTest::newRow("kept from the first reading") << PackageReader::KeptValueBytes << 1;
    QTest::newRow("too long to keep: read a second time") << (qint64(1) << 20) << 2;
}

void TestPackageText::readsOneLongSection() {
    QFETCH(qint64, keepBytes);
    QFETCH(int, readings);
    // One value of 20 MB in one CDATA section, as a writer following the format writes it:
    // read in time that grows with its size, letting window messages through all along.
    const QString line = QStringLiteral("这一行是很长的文章里的一行，共有二十来个字。\r\n");
    QString text;
    text.reserve(20'000'000 / 2);
    while (text.size() * 2 < 20'000'000) {
        text += line;
    }
    TRecord record = Titled("长文");
    record.Text = text;
    QByteArray file = Zlib(Document(RecordXml(record)), 1);
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    TTurnCounter progress;
    QString arrived;
    PackageReader::ReadPackage(
        device, [&](TArticle &, const TLineList &lines) { arrived = lines.Lines().first(); },
        progress, 0, PackageFormat::MaxDocumentBytes, keepBytes);
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.chop(1);
    QCOMPARE(arrived.size(), expected.size());
    QVERIFY(arrived == expected);
    // Every reading lets messages through every quarter megabyte.
    QVERIFY2(progress.Turns >= readings * 20'000'000 / (256 * 1024),
             qPrintable(QString::number(progress.Turns)));
}

void TestPackageText::cutStreamIsDamaged_data() {
    QTest::addColumn<int>("length"); // bytes of the package kept; -1 for all but the last
    for (int length : {1, 2, 3, 10, 20, 39, 60}) {
        QTest::addRow("cut after %d bytes", length) << length;
    }
    QTest::newRow("the checksum cut short") << -1;
}

void TestPackageText::cutStreamIsDamaged() {
    QFETCH(int, length);
    const QByteArray package = Zlib(Document(RecordXml(Titled("一")) + RecordXml(Titled("二"))));
    QVERIFY(package.size() > 60);
    const QByteArray cut = package.left(length < 0 ? package.size() - 1 : length);
    TStoreFixture store;
    const QString path = store.Folder().WriteFile(QStringLiteral("in.eap"), cut);
    PackageJobs::TPackageImport import(*store.Service(), path);
    TSilentProgress progress;
    QVERIFY_THROWS_EXCEPTION(EPackageError, import.Run(progress));
    try {
        import.Run(progress);
    } catch (const EPackageError &error) {
        QCOMPARE(error.Message(), Damaged);
    }
    QCOMPARE(store.RowCount(), 0);
}

void TestPackageText::refusesFilesThatAreNotRegular() {
    // A FIFO would block the import until something is written into it; a folder is no
    // package either. Both are refused at once, saying what they are.
    TStoreFixture store;
    const QString fifo = store.Folder().FilePath(QStringLiteral("pipe.eap"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = store.Folder().FilePath(QStringLiteral("folder.eap"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString &path : {fifo, folder}) {
        QCOMPARE(ReadFile(path).Message, Const::Message(Const::PackageNotAFile, path));
    }
    // A link to a package is read as the package.
    const QString package = store.Folder().WriteFile(QStringLiteral("real.eap"),
                                                     Zlib(Document(RecordXml(Titled("一")))));
    const QString link = store.Folder().FilePath(QStringLiteral("link.eap"));
    QVERIFY(QFile::link(package, link));
    QCOMPARE(ReadFile(link).Articles.size(), 1);
}

QTEST_GUILESS_MAIN(TestPackageText)
#include "test_package_text.moc"
