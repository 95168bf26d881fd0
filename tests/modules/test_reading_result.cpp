// The result both reading windows show at an article's end: its figures, their text, and the
// whole reading's figures kept as the articles are read.
#include "modules/PacerKit/ReadingResult.h"

#include <QtTest>

class TestReadingResult : public QObject {
    Q_OBJECT

private slots:
    void figuresText_data();
    void figuresText();
    void endOffersOnlyTheKeysThatLeadSomewhere_data();
    void endOffersOnlyTheKeysThatLeadSomewhere();
    void tallyCountsEachArticleOnceWithItsLastReading();
};

void TestReadingResult::figuresText_data() {
    QTest::addColumn<int>("chars");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("cpm");
    QTest::addColumn<QString>("text");
    // 125000 ms shows as 02:05, and 1234 × 60000 / 125000 = 592.32 gives a pace of 592.
    QTest::newRow("two minutes") << 1234 << qint64(125000) << 592
                                 << "字数 1234　用时 02:05　速度 592 字/分钟";
    // 1199 characters in two minutes is 599.5 a minute, so the pace rounds half up to 600.
    QTest::newRow("half a character rounds up")
        << 1199 << qint64(120000) << 600 << "字数 1199　用时 02:00　速度 600 字/分钟";
    // 59999 ms shows as 00:59 because the seconds are truncated, while the pace 10 × 60000 / 59999
    // ≈ 10.0002 still rounds to 10.
    QTest::newRow("seconds cut, not rounded")
        << 10 << qint64(59999) << 10 << "字数 10　用时 00:59　速度 10 字/分钟";
    // 4500000 ms is 75 minutes and stays in minutes (75:00) with no hour field; 27000 / 75 gives
    // 360.
    QTest::newRow("over an hour in minutes")
        << 27000 << qint64(4500000) << 360 << "字数 27000　用时 75:00　速度 360 字/分钟";
    // With zero time, Cpm gives 0 instead of dividing by zero, and the text shows a dash in place
    // of the pace.
    QTest::newRow("no time spent: no pace")
        << 24 << qint64(0) << 0 << "字数 24　用时 00:00　速度 —";
}

void TestReadingResult::figuresText() {
    QFETCH(int, chars);
    QFETCH(qint64, ms);
    QFETCH(int, cpm);
    QFETCH(QString, text);
    // One article with the row's character count and milliseconds.
    const TReadingFigures figures{1, chars, ms};
    QCOMPARE(figures.Cpm(), cpm);
    QCOMPARE(figures.Text(), text);
}

void TestReadingResult::endOffersOnlyTheKeysThatLeadSomewhere_data() {
    QTest::addColumn<int>("article");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // A lone article ends as 全部读完 but has no whole-reading line, and only Home and Esc are
    // offered.
    QTest::newRow("one article") << 0 << 1
                                 << "全部读完\n本篇　字数 600　用时 01:00　速度 600 字/分钟\n"
                                    "Home 重读本篇　Esc 结束";
    QTest::newRow("first of two") << 0 << 2
                                  << "本篇读完\n本篇　字数 600　用时 01:00　速度 600 字/分钟\n"
                                     "空格或 PgDn 下一篇　Home 重读本篇　Esc 结束";
    // A middle article offers both next and previous keys.
    QTest::newRow("middle of three") << 1 << 3
                                     << "本篇读完\n本篇　字数 600　用时 01:00　速度 600 字/分钟\n"
                                        "空格或 PgDn 下一篇　PgUp 上一篇　Home 重读本篇　Esc 结束";
    // Only the last of several articles adds the whole reading's line, and it offers no next key.
    QTest::newRow("last of two: the whole reading")
        << 1 << 2
        << "全部读完\n本篇　字数 600　用时 01:00　速度 600 字/分钟\n"
           "本次读完 1 篇（共 2 篇）　字数 600　用时 01:00　速度 600 字/分钟\n"
           "PgUp 上一篇　Home 重读本篇　Esc 结束";
}

void TestReadingResult::endOffersOnlyTheKeysThatLeadSomewhere() {
    QFETCH(int, article);
    QFETCH(int, count);
    QFETCH(QString, text);
    TReadingTally tally;
    tally.StartArticle(5000);
    // The article runs from 5000 to 65000, so 60000 ms (01:00) for 600 characters gives 600 字/分钟
    // in every row.
    const TArticleEnd end = tally.FinishArticle(article, count, 600, 65000);
    QCOMPARE(end.Text(), text);
    // The flags follow the index: previous only after the first article, next only before the
    // last.
    QCOMPARE(end.HasPrevious(), article > 0);
    QCOMPARE(end.HasNext(), article + 1 < count);
}

void TestReadingResult::tallyCountsEachArticleOnceWithItsLastReading() {
    TReadingTally tally;
    tally.StartArticle(0);
    tally.FinishArticle(0, 3, 600, 60000); // 600 字/分钟
    // The 10000 ms between 60000 and 70000 falls outside every article and is not counted, so
    // article 1 takes 30000 ms.
    tally.StartArticle(70000);             // ten seconds elsewhere, not in any article
    tally.FinishArticle(1, 3, 300, 100000);
    // The first article read again, slower: its new reading replaces the first.
    tally.StartArticle(100000);
    const TArticleEnd again = tally.FinishArticle(0, 3, 600, 220000);
    // The rereading of article 0 spans 100000 to 220000, which is 120000 ms for 600 characters, or
    // 300 a minute.
    QCOMPARE(again.Read.ReadingMs, qint64(120000));
    QCOMPARE(again.Read.Cpm(), 300);
    const TReadingFigures whole = tally.Whole();
    // Article 0 counts once with its last reading: 600 + 300 = 900 characters in 120000 + 30000 =
    // 150000 ms, so 900 × 60000 / 150000 = 360.
    QCOMPARE(whole.Articles, 2);
    QCOMPARE(whole.Chars, 900);
    QCOMPARE(whole.ReadingMs, qint64(150000));
    QCOMPARE(whole.Cpm(), 360);
    // The article end carries the same whole figures the tally reports.
    QCOMPARE(again.Whole.Chars, whole.Chars);
}

QTEST_MAIN(TestReadingResult)
#include "test_reading_result.moc"
