// Line reading without a window: laying an article out in lines and timing its steps.
#include "modules/PacerKit/LineLayout.h"
#include "modules/PacerKit/LineSchedule.h"
#include "modules/PacerKit/ReadingChars.h"

#include "modules/PacerKit/WordCutter.h"

#include <QtTest>

namespace {

// Gathers the text of each laid line in order, so a layout can be compared with a plain list of
// the lines expected.
QStringList Texts(const QList<TLaidLine> &lines) {
    QStringList texts;
    for (const TLaidLine &line : lines) {
        texts << line.Text;
    }
    return texts;
}

// Lays out in cells, width given in Chinese characters.
QList<TLaidLine> LayOut(const QStringList &paragraphs, int chars) {
    // The width is doubled into cells because a Chinese character is two cells wide to TextCells:
    // a width of 4 is 8 cells, room for four Chinese characters or eight ASCII ones.
    return LayOutLines(paragraphs, chars * 2, &TextCells);
}

// Opens with a two-space full-width indent and is dense with commas and stops, so it exercises the
// indent, the rules for marks at a break and the rests at paragraph ends.
const QString Prose = QStringLiteral("　　我与父亲不相见已二年余了，我最不能忘记的是他的背影。那年"
                                     "冬天，祖母死了，父亲的差使也交卸了，"
                                     "正是祸不单行的日子，我从北京到徐州，打算跟着父亲奔丧回家。");

} // namespace

// Tests the layout and step timing directly on strings, with no window and no application object.
class TestLineSchedule : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void layoutKeepsEveryCharacter_data();
    void layoutKeepsEveryCharacter();
    void stepsAndTimes_data();
    void stepsAndTimes();
    void wholeArticleTakesItsCharactersTime_data();
    void wholeArticleTakesItsCharactersTime();
    void halfLinesSplitBetweenWords_data();
    void halfLinesSplitBetweenWords();
    void halfLinesEndBetweenChineseWords_data();
    void halfLinesEndBetweenChineseWords();
    void layoutValues();
};

// Each row gives the paragraphs, a width in Chinese characters and the lines the layout must
// produce from them.
void TestLineSchedule::layout_data() {
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("width"); // Chinese characters a line
    QTest::addColumn<QStringList>("lines");

    // Ten characters at four a line give 4, 4 and 2.
    QTest::newRow("wraps at the width")
        << QStringList{"床前明月光疑是地上霜"} << 4 << QStringList{"床前明月", "光疑是地", "上霜"};
    // A comma would start the second line after 床前明月, so 月 is moved down with it and the first
    // line holds only three.
    QTest::newRow("a comma never starts a line: its character comes along")
        << QStringList{"床前明月，光"} << 4 << QStringList{"床前明", "月，光"};
    QTest::newRow("a full stop and a closing quote stay together with the word")
        << QStringList{"他说：“走吧。”好"} << 5 << QStringList{"他说：“走", "吧。”好"};
    // 三 would be followed by “ at the end of the first line; the quote goes down with the word it
    // opens.
    QTest::newRow("an opening quote never ends a line")
        << QStringList{"一二三“四五”"} << 4 << QStringList{"一二三", "“四五”"};
    // At 3 characters (6 cells) 'Linux' is 5 cells and fits alone; it is moved whole rather than
    // cut.
    QTest::newRow("an ASCII word stays whole")
        << QStringList{"使用 Linux 系统"} << 3 << QStringList{"使用", "Linux", "系统"};
    // The address is wider than 8 cells but is put on a line of its own rather than broken.
    QTest::newRow("a word wider than a line stands alone")
        << QStringList{"见 https://example.invalid/x 页"} << 4
        << QStringList{"见", "https://example.invalid/x", "页"};
    QTest::newRow("an empty paragraph is an empty line")
        << QStringList{"一二", "", "三四"} << 4 << QStringList{"一二", "", "三四"};
    // At 6 cells the second paragraph breaks after 'ab cd'; the two spaces at the break are
    // dropped, while the leading full-width spaces of the first are kept.
    QTest::newRow("the indent stays, spaces left over at a break go")
        << QStringList{"　　春眠不觉晓", "ab cd  ef"} << 3
        << QStringList{"　　春", "眠不觉", "晓", "ab cd", "ef"};
    // Each character here is a surrogate pair: two of them fill the line, and no pair is split.
    QTest::newRow("a character beyond the basic plane is one piece")
        << QStringList{QString::fromUcs4(U"𠀀𠀁𠀂")} << 2
        << QStringList{QString::fromUcs4(U"𠀀𠀁"), QString::fromUcs4(U"𠀂")};
}

void TestLineSchedule::layout() {
    QFETCH(QStringList, paragraphs);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    const QList<TLaidLine> laid = LayOut(paragraphs, width);
    QCOMPARE(Texts(laid), lines);
    // Each paragraph ends with exactly one line marked as its end.
    int ends = 0;
    // An empty paragraph still yields one line, so the count of paragraph ends equals the
    // paragraph count in every row.
    for (const TLaidLine &line : laid) {
        ends += line.EndsParagraph ? 1 : 0;
    }
    QCOMPARE(ends, paragraphs.size());
}

void TestLineSchedule::layoutKeepsEveryCharacter_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 7;
    QTest::newRow("book page") << 20;
    QTest::newRow("wide") << 36;
}

void TestLineSchedule::layoutKeepsEveryCharacter() {
    QFETCH(int, width);
    // Two paragraphs, so the Paragraph index of each laid line can be checked as well as its text.
    const QList<TLaidLine> laid =
        LayOut({Prose, QStringLiteral("天生我材必有用，千金散尽还复来。")}, width);
    QString first;
    QString second;
    for (const TLaidLine &line : laid) {
        (line.Paragraph == 0 ? first : second) += line.Text;
        // A line is full width at most, a closing mark's character pulled down aside.
        QVERIFY2(TextCells(line.Text) <= width * 2, qPrintable(line.Text));
        QVERIFY2(!line.Text.startsWith(u'，') && !line.Text.startsWith(u'。'),
                 qPrintable(line.Text));
    }
    QCOMPARE(first, Prose);
    QCOMPARE(second, QStringLiteral("天生我材必有用，千金散尽还复来。"));
}

void TestLineSchedule::stepsAndTimes_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("cpm");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qint64>>("starts");

    // 600 字/分钟: 100 ms a character; a paragraph's last step weighs two characters more,
    // that time taken from the others.
    QTest::newRow("a line a step; blank lines and signs-only lines are skipped")
        << QStringList{"一二三四", "", "--", "五六"} << int(TLineStepUnit::Line) << 600
        << QStringList{"一二三四", "五六"} << QList<qint64>{0, 360};
    // Width 4 lays out 一二三四, 五六七八, 九十 and then 甲乙; the steps weigh 8, 2+2 and 2+2, so 1200 ms over
    // 16 gives 75 ms each: starts at 0, 600 and 900.
    QTest::newRow("two lines a step, never across a paragraph")
        << QStringList{"一二三四五六七八九十", "甲乙"} << int(TLineStepUnit::TwoLines) << 600
        << QStringList{"一二三四\n五六七八", "九十", "甲乙"} << QList<qint64>{0, 600, 900};
    // Three reading characters take 300 ms, all in one step; the line is exactly 8 cells.
    QTest::newRow("an ASCII word counts one") << QStringList{"读 Qt 书"} << int(TLineStepUnit::Line)
                                              << 600 << QStringList{"读 Qt 书"} << QList<qint64>{0};
}

void TestLineSchedule::stepsAndTimes() {
    QFETCH(QStringList, lines);
    QFETCH(int, unit);
    QFETCH(int, cpm);
    QFETCH(QStringList, steps);
    QFETCH(QList<qint64>, starts);
    // Width 4 for every row; in the first row, 一二三四 weighs 4+2 and 五六 2+2, and 600 ms over 10
    // gives 360 ms for the first step.
    const QList<TLaidLine> laid = LayOut(lines, 4);
    // Only a paragraph's end rests here, as long as two characters.
    const TLineSchedule schedule =
        BuildLineSchedule(laid, TLineStepUnit(unit), cpm, TPaceWeights{0, 0, 200, 5});
    QStringList texts;
    QList<qint64> times;
    for (const TPaceStep &step : schedule.Pace.Steps) {
        texts << step.Text;
        times << step.StartMs;
    }
    QCOMPARE(texts, steps);
    QCOMPARE(times, starts);
    // Each step has exactly one place on the page.
    QCOMPARE(schedule.Places.size(), schedule.Pace.Steps.size());
    int chars = 0;
    for (const QString &line : lines) {
        chars += CountReadingChars(line);
    }
    // The rest at a paragraph end only shifts time between steps: the total is still the
    // characters' time at the pace.
    QCOMPARE(schedule.Pace.TotalMs(), qint64(chars) * 60000 / cpm);
}

void TestLineSchedule::wholeArticleTakesItsCharactersTime_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("cpm");
    QTest::addColumn<int>("width");
    QTest::newRow("line, 600") << int(TLineStepUnit::Line) << 600 << 30;
    QTest::newRow("half line, 300") << int(TLineStepUnit::HalfLine) << 300 << 24;
    // At 3053 and at 7 characters a minute a character's time is not a whole number of ms, so
    // rounding must still add up exactly.
    QTest::newRow("two lines, 3053") << int(TLineStepUnit::TwoLines) << 3053 << 18;
    QTest::newRow("line, 7 (uneven ms)") << int(TLineStepUnit::Line) << 7 << 13;
}

void TestLineSchedule::wholeArticleTakesItsCharactersTime() {
    QFETCH(int, unit);
    QFETCH(int, cpm);
    QFETCH(int, width);
    // 10,000 characters in paragraphs of the prose above: rests at paragraph ends included.
    QStringList paragraphs;
    int chars = 0;
    while (chars < 10000) {
        QString paragraph = Prose.left(std::min<int>(Prose.size(), 10000 - chars));
        chars += CountReadingChars(paragraph);
        paragraphs << paragraph;
    }
    QCOMPARE(chars, 10000);
    const TLineSchedule schedule =
        BuildLineSchedule(LayOut(paragraphs, width), TLineStepUnit(unit), cpm);
    // 10,000 characters at 600 a minute give 1,000,000 ms; at 7 the result is rounded to the
    // nearest ms.
    const qint64 expected = std::llround(10000 * 60000.0 / cpm);
    QCOMPARE(schedule.Pace.TotalChars(), 10000);
    QCOMPARE(schedule.Pace.TotalMs(), expected);
    // The steps follow one another without gap or overlap, each about its characters' time:
    // never more than its weight's time, and the rests of a prose dense with commas take no
    // more than a quarter from it.
    qint64 next = 0;
    for (const TPaceStep &step : schedule.Pace.Steps) {
        QCOMPARE(step.StartMs, next);
        next += step.DurationMs;
        const double plain = step.Chars * 60000.0 / cpm;
        const double weighed = schedule.Pace.StepWeight(step) * 60000.0 / cpm;
        // The 1 ms allows for rounding to whole ms.
        QVERIFY2(step.DurationMs <= weighed + 1,
                 qPrintable(QStringLiteral("%1 ms for %2").arg(step.DurationMs).arg(step.Text)));
        QVERIFY2(step.DurationMs >= plain * 0.75 - 1,
                 qPrintable(QStringLiteral("%1 ms for %2").arg(step.DurationMs).arg(step.Text)));
    }
    QCOMPARE(next, expected);
}

void TestLineSchedule::halfLinesSplitBetweenWords_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("halves");
    QTest::newRow("even") << "一二三四" << QStringList{"一二", "三四"};
    QTest::newRow("odd: the first half the longer")
        << "一二三四五" << QStringList{"一二三", "四五"};
    QTest::newRow("punctuation stays with the first half")
        << "一二，三四" << QStringList{"一二，", "三四"};
    // The middle falls inside 'cdefg', so the word and the space after it go with the first half.
    QTest::newRow("an ASCII word is not split") << "ab cdefg hi" << QStringList{"ab cdefg ", "hi"};
    // Only a stop is left after the middle, so the line stays one step.
    QTest::newRow("nothing to read after the middle: one step") << "一。" << QStringList{"一。"};
}

void TestLineSchedule::halfLinesEndBetweenChineseWords_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("halves");
    // Lines of bash(1) from manpages-zh, as line reading lays them out.
    QTest::newRow("a word across the middle")
        << "的目标是成为遵循可移植操作系统规约的实现。"
        << QStringList{"的目标是成为遵循可移植", "操作系统规约的实现。"};
    QTest::newRow("marks stay with their word")
        << "如果有 -c 选项，那么命令将从 string 中读取。"
        << QStringList{"如果有 -c 选项，那么", "命令将从 string 中读取。"};
    // The cut falls between 可移植 and 操作系统, not at the character count's middle.
    QTest::newRow("a compound splits between its words")
        << "可移植操作系统" << QStringList{"可移植", "操作系统"};
    QTest::newRow("one word: one step") << "操作系统" << QStringList{"操作系统"};
}

// With the word cutter a half line never ends inside a Chinese word; without it the split
// falls where half the characters are read, also inside one.
void TestLineSchedule::halfLinesEndBetweenChineseWords() {
    QFETCH(QString, line);
    QFETCH(QStringList, halves);
    // Passed to BuildLineSchedule so the half line can be cut at a word boundary.
    const TWordCutter cutter;
    const TLineSchedule schedule =
        BuildLineSchedule({TLaidLine{line, 0, true}}, TLineStepUnit::HalfLine, 600, {}, &cutter);
    QStringList texts;
    for (const TPaceStep &step : schedule.Pace.Steps) {
        texts << step.Text;
    }
    QCOMPARE(texts, halves);
    // The halves joined give the line back: nothing is dropped at the cut.
    QCOMPARE(texts.join(QString()), line);
}

void TestLineSchedule::halfLinesSplitBetweenWords() {
    QFETCH(QString, line);
    QFETCH(QStringList, halves);
    const TLineSchedule schedule =
        BuildLineSchedule({TLaidLine{line, 0, true}}, TLineStepUnit::HalfLine, 600);
    QStringList texts;
    QString joined;
    for (qsizetype i = 0; i < schedule.Pace.Steps.size(); ++i) {
        texts << schedule.Pace.Steps.at(i).Text;
        const TLinePlace &place = schedule.Places.at(i);
        // A place with a negative Length stands for the whole line; otherwise From and Length pick
        // the half out of it.
        joined += place.Length < 0 ? line : line.mid(place.From, place.Length);
    }
    QCOMPARE(texts, halves);
    QCOMPARE(joined, line); // the places cover the line once
}

void TestLineSchedule::layoutValues() {
    QCOMPARE(LineStepUnitOf(0), TLineStepUnit::Line);
    QCOMPARE(LineStepUnitOf(1), TLineStepUnit::HalfLine);
    QCOMPARE(LineStepUnitOf(2), TLineStepUnit::TwoLines);
    // Values outside 0 to 2, such as -1 or 9, fall back to a line a step.
    QCOMPARE(LineStepUnitOf(-1), TLineStepUnit::Line);
    QCOMPARE(LineStepUnitOf(9), TLineStepUnit::Line);
}

// No QApplication object is created: nothing here needs widgets or a display.
QTEST_APPLESS_MAIN(TestLineSchedule)
#include "test_line_schedule.moc"
