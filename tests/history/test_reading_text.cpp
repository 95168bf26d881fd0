// The training record as text: the lines of mxtool history (nine tab-separated columns, one
// line a reading whatever the title holds) and the CSV file of the export (byte-order mark,
// header, RFC 4180 quoting, CR LF). Titles are real messages of GNU coreutils' Chinese
// catalogue, with their commas, quotes and line breaks.
#include "HistoryFixture.h"

#include "history/ReadingRecordText.h"

#include <QtTest>

using namespace HistoryFixture;

namespace {

// Real titles from coreutils' zh_CN catalogue (msgunfmt of coreutils.mo).
const QString CommaAndQuotes = QStringLiteral("在 \",\" 后的数字无效");
const QString OptionHelp =
    QStringLiteral("  -q, --hide-control-chars   以 \"?\" 字符代替不可打印的字符\n");

// Splits one CSV file into records of fields, as RFC 4180 reads it.
QList<QStringList> ParseCsv(const QString &text) {
    // Splits only on the text's own structure; no escaping is checked beyond what the export is
    // expected to write, so a malformed file still yields records rather than an error.
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote, and the second quote is
            // consumed so it does not close the field.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote outside quoting opens quoted mode wherever it appears; the quote itself is
            // not kept in the field.
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text after the last CR LF is not returned, so only records closed by CR LF are counted.
    return records;
}

} // namespace

// Registers TRow with Qt's meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(HistoryFixture::TRow)

class TestReadingText : public QObject {
    Q_OBJECT

private slots:
    void plainNumber_data();
    void plainNumber();
    void historyLine_data();
    void historyLine();
    void csvFile();
    void csvOfAnEmptyList();
};

void TestReadingText::plainNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 60.0 << 2 << "60";
    QTest::newRow("two places") << 150.25 << 2 << "150.25";
    QTest::newRow("trailing zero dropped") << 150.5 << 2 << "150.5";
    // 59.999 at two places rounds to 60.00, and the trailing zeros and point are dropped, leaving
    // "60".
    QTest::newRow("rounds up to a whole") << 59.999 << 2 << "60";
    QTest::newRow("no exponent for large values") << 1234567.0 << 1 << "1234567";
    // 0.00001 rounds to zero at two places and prints as "0", not in exponent form.
    QTest::newRow("no exponent for small values") << 0.00001 << 2 << "0";
    QTest::newRow("ten stays ten") << 10.0 << 1 << "10";
    QTest::newRow("zero") << 0.0 << 1 << "0";
}

void TestReadingText::plainNumber() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(ReadingRecordText::PlainNumber(value, decimals), text);
}

void TestReadingText::historyLine_data() {
    QTest::addColumn<TRow>("row");
    QTest::addColumn<bool>("toEnd");
    QTest::addColumn<QString>("line");

    // The pace column is characters per minute: 1530 / 150.25 × 60 ≈ 610.98, shown as 611. An
    // unchecked comprehension (-1) leaves the last column empty.
    QTest::newRow("line reading with a check")
        << TRow{"2026-03-01 08:05:03", 0, 1530, 150.25, 80} << true
        << "2026-03-01T08:05:03\t线式阅读\tGNU coreutils "
           "9.1\t列出目录内容\t1530\t150.25\t611\t1\t80";
    QTest::newRow("follow reading without a check, stopped early")
        << TRow{"2026-07-14 23:59:59", 1, 400, 60, -1} << false
        << "2026-07-14T23:59:59\t止移跟读\tGNU coreutils 9.1\t列出目录内容\t400\t60\t400\t0\t";
    // 1000 characters in 70 seconds gives 857.14 per minute, printed as 857.1.
    QTest::newRow("a pace with a fraction")
        << TRow{"2026-03-01 08:05:03", 1, 1000, 70, 0} << true
        << "2026-03-01T08:05:03\t止移跟读\tGNU coreutils 9.1\t列出目录内容\t1000\t70\t857.1\t1\t0";
    // The title's trailing line break and the source's tab both print as spaces, so the record
    // stays one line of nine columns.
    QTest::newRow("a title with a line break stays one line")
        << TRow{"2026-03-01 08:05:03",           0, 600, 60, 100, OptionHelp,
                QStringLiteral("coreutils\t9.1")}
        << true
        << "2026-03-01T08:05:03\t线式阅读\tcoreutils 9.1\t  -q, --hide-control-chars   以 "
           "\"?\" 字符代替不可打印的字符 \t600\t60\t600\t1\t100";
}

void TestReadingText::historyLine() {
    QFETCH(TRow, row);
    QFETCH(bool, toEnd);
    QFETCH(QString, line);
    TReadingRecord record = Record(row);
    record.ReadToEnd = toEnd;
    const QString printed = ReadingRecordText::HistoryLine(record);
    // Counting the columns first shows a stray tab even where the full comparison would also fail.
    QCOMPARE(printed.split(u'\t').size(), 9);
    QCOMPARE(printed, line);
}

void TestReadingText::csvFile() {
    TReadingRecord checked = Record({"2026-03-02 21:40:00", 1, 2400, 180, 90, CommaAndQuotes,
                                     QStringLiteral("coreutils, 9.1")});
    TReadingRecord unchecked = Record({"2026-03-01 08:05:03", 0, 1530, 150.25, -1, OptionHelp});
    unchecked.ReadToEnd = false;
    const QByteArray bytes = ReadingRecordText::HistoryCsv({checked, unchecked});

    // The file starts with the three-byte UTF-8 byte-order mark, which mid(3) strips before the
    // text is parsed.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    // The quoted title's own line break stays inside its field; every record ends in CR LF.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 3);

    const QList<QStringList> records = ParseCsv(text);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], QStringList({"开始时间", "方法", "书目", "文章", "字数", "用时（秒）",
                                      "字/分钟", "读完", "理解（%）", "有效速度（字/分钟）"}));
    // Speed is 2400 / 180 × 60 = 800, and the effective speed is 800 × 90% = 720.
    QCOMPARE(records[1], QStringList({"2026-03-02T21:40:00", "止移跟读", "coreutils, 9.1",
                                      CommaAndQuotes, "2400", "180", "800", "1", "90", "720"}));
    // With no comprehension check, both the comprehension and the effective-speed fields are
    // empty.
    QCOMPARE(records[2], QStringList({"2026-03-01T08:05:03", "线式阅读", "GNU coreutils 9.1",
                                      OptionHelp, "1530", "150.25", "611", "0", "", ""}));
    // The quoting itself: the field with quotes doubles them inside one pair of quotes.
    QVERIFY(text.contains(QStringLiteral("\"在 \"\",\"\" 后的数字无效\"")));
    // The fixture's default source has no comma, quote or break, so it is written unquoted between
    // commas.
    QVERIFY(text.contains(QStringLiteral(",GNU coreutils 9.1,")));
}

void TestReadingText::csvOfAnEmptyList() {
    const QByteArray bytes = ReadingRecordText::HistoryCsv({});
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // An empty list still writes the header, so the parse yields exactly one record.
    QCOMPARE(ParseCsv(QString::fromUtf8(bytes.mid(3))).size(), 1);
}

QTEST_GUILESS_MAIN(TestReadingText)
#include "test_reading_text.moc"
