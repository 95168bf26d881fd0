#include "modules/PacerKit/ArticleParagraphs.h"
#include "modules/PacerKit/FollowSchedule.h"
#include "modules/PacerKit/LineLayout.h"
#include "modules/PacerKit/LineSchedule.h"
#include "modules/PacerKit/ReadingChars.h"
#include "modules/PacerKit/WordCutter.h"

#include <QtTest>

namespace {

// Real text, one paragraph a line: bash(1) of manpages-zh and of the English manual.
const QStringList ManualParagraphs{
    QStringLiteral("　　如果 shell 是交互的，不使用 GNU readline 库来读命令行 (参见下面的 "
                   "READLINE 章节)。"),
    QStringLiteral("　　如果有 -c 选项，那么命令将从 string 中读取。如果 string 后面有参数 "
                   "(argument)，它们将用于给位置参数 (positional parameter，以 $0 起始) 赋值。"),
    QStringLiteral("　　如果有 -s 选项，或者如果选项处理完以后，没有参数剩余，那么命令将从标准输入"
                   "读取。 这个选项允许在启动一个交互 shell 时可以设置位置参数。"),
    QString(),
    QStringLiteral("Bash is an sh-compatible command language interpreter that executes "
                   "commands read from the standard input or from a file. Bash also "
                   "incorporates useful features from the Korn and C shells (ksh and csh)."),
    QString(),
    QStringLiteral("An interactive shell is one started without non-option arguments (unless "
                   "-s is specified) and without the -c option, whose standard input and error "
                   "are both connected to terminals (as determined by isatty(3)), or one started "
                   "with the -i option."),
};

// The text as a plain-text file holds it when hard-wrapped at `cells` (a Chinese character
// two): the line layout's own breaking, which keeps Latin words whole and closing marks off a
// line's start.
QStringList Wrapped(const QStringList &paragraphs, int cells) {
    QStringList lines;
    for (const TLaidLine &line : LayOutLines(paragraphs, cells, &TextCells)) {
        lines.append(line.Text);
    }
    return lines;
}

QStringList StepTexts(const TPaceSchedule &schedule) {
    QStringList texts;
    for (const TPaceStep &step : schedule.Steps) {
        texts.append(step.Text);
    }
    return texts;
}

QStringList LineTexts(const QStringList &lines, int cells) {
    QStringList texts;
    for (const TLaidLine &line : LayOutLines(lines, cells, &TextCells)) {
        texts.append(line.Text);
    }
    return texts;
}

// The first lines of a Chinese paragraph wrapped at 40 cells: full lines that end inside a
// sentence (the last one in 从标准输入读|取。).
QStringList FullLines() {
    return Wrapped({ManualParagraphs[2]}, 40).mid(0, 2);
}

} // namespace

// Hard-wrapped lines read as the paragraphs they were wrapped from; verse, lists, headings
// and indented paragraphs stay as they are.
class TestArticleParagraphs : public QObject {
    Q_OBJECT

private slots:
    void wrappedTextReadsAsUnwrapped_data();
    void wrappedTextReadsAsUnwrapped();
    void lineBreaksThatStay_data();
    void lineBreaksThatStay();
    void joints_data();
    void joints();
    void verseFollowsTheCaesura_data();
    void verseFollowsTheCaesura();
    void charactersKnowWhereTheyWereStored_data();
    void charactersKnowWhereTheyWereStored();
    void stepsKnowWhereTheyBegin_data();
    void stepsKnowWhereTheyBegin();
};

void TestArticleParagraphs::wrappedTextReadsAsUnwrapped_data() {
    QTest::addColumn<int>("cells");
    for (const int cells : {40, 48, 60, 76, 80}) {
        QTest::addRow("%d cells", cells) << cells;
    }
}

void TestArticleParagraphs::wrappedTextReadsAsUnwrapped() {
    QFETCH(int, cells);
    const QStringList wrapped = Wrapped(ManualParagraphs, cells);
    QVERIFY(wrapped.size() > ManualParagraphs.size() + 4); // the wrap really broke lines
    QCOMPARE(ArticleParagraphs(wrapped), ManualParagraphs);

    // Follow reading gives the same steps, timed the same, counted as the library counts.
    const TWordCutter cutter;
    for (const TFollowOptions &options :
         {TFollowOptions{}, TFollowOptions{3, 1, false}, TFollowOptions{8, 2, true}}) {
        const TPaceSchedule fromWrapped = BuildFollowSchedule(wrapped, options, cutter, 600);
        const TPaceSchedule fromParagraphs =
            BuildFollowSchedule(ManualParagraphs, options, cutter, 600);
        QCOMPARE(StepTexts(fromWrapped), StepTexts(fromParagraphs));
        QCOMPARE(fromWrapped.TotalMs(), fromParagraphs.TotalMs());
        int chars = 0;
        for (const TPaceStep &step : fromWrapped.Steps) {
            chars += step.Chars;
        }
        QCOMPARE(chars, CountReadingChars(wrapped.join(u'\n')));
    }
    // Line reading lays both out in the same lines, at a width other than the wrap's.
    for (const int width : {30, 64, 100}) {
        QCOMPARE(LineTexts(wrapped, width), LineTexts(ManualParagraphs, width));
    }
}

void TestArticleParagraphs::lineBreaksThatStay_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("paragraphs");
    const QStringList full = FullLines();
    const QString joined = full.join(QString());
    // The next line after a full line that ends inside a sentence.
    const auto after = [&](const QString &next) {
        return QStringList(full) << next;
    };
    const auto apart = [&](const QString &next) {
        return QStringList{joined, next};
    };

    const QString plain = QStringLiteral("取。");
    QTest::newRow("a wrap joins") << after(plain) << QStringList{joined + plain};
    for (const QString &next :
         {QStringLiteral("　　这个选项允许在启动一个交互 shell 时可以设置位置参数。"),
          QStringLiteral("1. 如果有 -s 选项"), QStringLiteral("（一）如果有 -s 选项"),
          QStringLiteral("二、如果有 -s 选项"), QStringLiteral("① 如果有 -s 选项"),
          QStringLiteral("- 如果有 -s 选项"), QStringLiteral("• 如果有 -s 选项"),
          QStringLiteral("-s 如果有 -s 选项"), QStringLiteral("第二章 选项"),
          QStringLiteral("## 选项"), QStringLiteral("OPTIONS"),
          QStringLiteral("    这个选项允许在启动一个交互 shell 时可以设置位置参数。")}) {
        QTest::addRow("%s", qPrintable(next.left(6))) << after(next) << apart(next);
    }
    QTest::newRow("a blank line") << after(QString()) << QStringList{joined, QString()};
    const QString ended = full.first() + QStringLiteral("。");
    QTest::newRow("a sentence ends") << QStringList{ended, plain} << QStringList{ended, plain};
    const QString quoted = full.first() + QStringLiteral("？”");
    QTest::newRow("a quoted sentence ends")
        << QStringList{quoted, plain} << QStringList{quoted, plain};
    QTest::newRow("a short line") << (QStringList(full) << QStringLiteral("读取") << plain)
                                  << QStringList{joined + QStringLiteral("读取"), plain};

    // Verse: short lines, with or without marks, and a text of one paragraph a line.
    const QStringList verse{QStringLiteral("静夜思"), QStringLiteral("床前明月光，"),
                            QStringLiteral("疑是地上霜。"), QStringLiteral("举头望明月，"),
                            QStringLiteral("低头思故乡。")};
    QTest::newRow("verse") << verse << verse;
    const QStringList bare{QStringLiteral("床前明月光"), QStringLiteral("疑是地上霜"),
                           QStringLiteral("举头望明月"), QStringLiteral("低头思故乡")};
    QTest::newRow("verse without marks") << bare << bare;
    QTest::newRow("one paragraph a line") << ManualParagraphs << ManualParagraphs;

    // bash(1) of manpages-zh as man sets it at 80 columns: an option with a hanging indent.
    const QStringList option{
        QStringLiteral(
            "       Bash 是一个与 sh 兼容的命令解释程序，可以执行从标准输入或者文件中读取的"),
        QStringLiteral("       命令。 Bash 也整合了 Korn 和 C Shell (ksh 和 csh) 中的优秀特性。"),
        QString(),
        QStringLiteral(
            "       -s        如果有 -s  选项，或者如果选项处理完以后，没有参数剩余，那么命"),
        QStringLiteral(
            "                 令将从标准输入读取。  这个选项允许在启动一个交互 shell 时可以"),
        QStringLiteral("                 设置位置参数。"),
        QStringLiteral(
            "       -D        向标准输出打印一个以  $  为前导的，以双引号引用的字符串列表。"),
    };
    QTest::newRow("an option continued under its hanging indent")
        << option
        << QStringList{option[0] + option[1].trimmed(), QString(),
                       option[3] + option[4].trimmed() + option[5].trimmed(), option[6]};
}

void TestArticleParagraphs::lineBreaksThatStay() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, paragraphs);
    QCOMPARE(ArticleParagraphs(lines), paragraphs);
}

void TestArticleParagraphs::joints_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("joined");
    QTest::newRow("Chinese") << QStringLiteral("标准输") << QStringLiteral("入读取")
                             << QStringLiteral("标准输入读取");
    QTest::newRow("Latin") << QStringLiteral("command") << QStringLiteral("language")
                           << QStringLiteral("command language");
    QTest::newRow("spaces dropped") << QStringLiteral("command  ") << QStringLiteral("language")
                                    << QStringLiteral("command language");
    QTest::newRow("hyphen") << QStringLiteral("sh-") << QStringLiteral("compatible")
                            << QStringLiteral("sh-compatible");
    // bash(1) of manpages-zh as man sets it 70 columns wide.
    QTest::newRow("hyphen where man hyphenates")
        << QStringLiteral("Tools specifica\u2010") << QStringLiteral("tion (IEEE")
        << QStringLiteral("Tools specifica\u2010tion (IEEE");
    QTest::newRow("dash before a space")
        << QStringLiteral("a -") << QStringLiteral("b") << QStringLiteral("a - b");
    QTest::newRow("Latin beside Chinese")
        << QStringLiteral("遵循") << QStringLiteral("IEEE") << QStringLiteral("遵循 IEEE");
    QTest::newRow("Latin before a Chinese mark")
        << QStringLiteral("1003.2") << QStringLiteral("，可移植")
        << QStringLiteral("1003.2，可移植");
}

void TestArticleParagraphs::joints() {
    QFETCH(QString, end);
    QFETCH(QString, start);
    QFETCH(QString, joined);
    // A text wrapped at 60 cells around the joint.
    const QString pad = QString(30 - TextCells(end) / 2, u'读');
    const QStringList lines{QString(30, u'读'), pad + end, start + QStringLiteral("。")};
    const QStringList paragraphs = ArticleParagraphs(lines);
    QCOMPARE(paragraphs.size(), 1);
    QCOMPARE(paragraphs.first(), QString(30, u'读') + pad + joined + QStringLiteral("。"));
    QCOMPARE(CountReadingChars(paragraphs.first()), CountReadingChars(lines.join(u'\n')));
}

void TestArticleParagraphs::verseFollowsTheCaesura_data() {
    QTest::addColumn<QString>("verse");
    QTest::addColumn<int>("perStep");
    QTest::addColumn<QStringList>("steps");
    const QString fives = QStringLiteral("兰叶春葳蕤，桂华秋皎洁。");
    const QString sevens = QStringLiteral("请君试问东流水，别意与之谁短长？");
    QTest::newRow("five: 2 + 3") << fives << 4
                                 << QStringList{"兰叶", "春葳蕤，", "桂华", "秋皎洁。"};
    QTest::newRow("five fits a step") << fives << 5 << QStringList{"兰叶春葳蕤，", "桂华秋皎洁。"};
    QTest::newRow("seven: 4 + 3") << sevens << 5
                                  << QStringList{"请君试问", "东流水，", "别意与之", "谁短长？"};
    QTest::newRow("seven: 2 + 2 + 3")
        << sevens << 3 << QStringList{"请君", "试问", "东流水，", "别意", "与之", "谁短长？"};
}

void TestArticleParagraphs::verseFollowsTheCaesura() {
    QFETCH(QString, verse);
    QFETCH(int, perStep);
    QFETCH(QStringList, steps);
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        BuildFollowSchedule({verse}, TFollowOptions{perStep, 1, true}, cutter, 300);
    QCOMPARE(StepTexts(schedule), steps);
    // An article still takes N / pace minutes.
    QCOMPARE(schedule.TotalMs(), CountReadingChars(verse) * 60000 / 300);
}

// Stored texts whose paragraphs are made of several lines or of one: the offsets into the
// stored lines joined with '\n' must survive the joints.
void AddStoredTextRows() {
    QTest::addColumn<QStringList>("lines");
    for (const int cells : {40, 60, 80}) {
        QTest::addRow("wrapped at %d cells", cells) << Wrapped(ManualParagraphs, cells);
    }
    // bash(1) of manpages-zh as man sets it: indented, an option under its hanging indent.
    QTest::newRow("a manual page as man sets it") << QStringList{
        QStringLiteral(
            "       Bash 是一个与 sh 兼容的命令解释程序，可以执行从标准输入或者文件中读取的  "),
        QStringLiteral("       命令。 Bash 也整合了 Korn 和 C Shell (ksh 和 csh) 中的优秀特性。"),
        QString(),
        QStringLiteral(
            "       -s        如果有 -s  选项，或者如果选项处理完以后，没有参数剩余，那么命"),
        QStringLiteral(
            "                 令将从标准输入读取。  这个选项允许在启动一个交互 shell 时可以"),
        QStringLiteral("                 设置位置参数。")};
    QTest::newRow("one paragraph a line") << ManualParagraphs;
}

void TestArticleParagraphs::charactersKnowWhereTheyWereStored_data() {
    AddStoredTextRows();
}

// Every character of a paragraph but a space put in at a joint is the stored character at its
// offset.
void TestArticleParagraphs::charactersKnowWhereTheyWereStored() {
    QFETCH(QStringList, lines);
    const QString stored = lines.join(u'\n');
    QCOMPARE(JoinedLength(lines), stored.size());
    int joints = 0;
    int last = -1;
    for (const TArticleParagraph &paragraph : ArticleParagraphSources(lines)) {
        joints += static_cast<int>(paragraph.Sources.size()) - 1;
        for (int at = 0; at < paragraph.Text.size(); ++at) {
            const int offset = SourceOffset(paragraph.Sources, at);
            QVERIFY(offset > last); // in the stored order, never twice
            last = offset;
            if (paragraph.Text.at(at) != u' ') {
                QCOMPARE(stored.at(offset), paragraph.Text.at(at));
            }
        }
    }
    QCOMPARE(joints, lines.size() - ArticleParagraphs(lines).size());
}

void TestArticleParagraphs::stepsKnowWhereTheyBegin_data() {
    AddStoredTextRows();
}

// Each step of both readings, at several sizes, begins at its stored offset; the steps' offsets
// rise, and the step holding an offset is found again from it.
void TestArticleParagraphs::stepsKnowWhereTheyBegin() {
    QFETCH(QStringList, lines);
    const QString stored = lines.join(u'\n');
    const TWordCutter cutter;
    QList<TPaceSchedule> schedules;
    for (const TFollowOptions &options :
         {TFollowOptions{}, TFollowOptions{3, 1, false}, TFollowOptions{8, 2, true}}) {
        schedules.append(BuildFollowSchedule(lines, options, cutter, 600));
    }
    for (const int cells : {24, 50}) {
        for (const TLineStepUnit unit :
             {TLineStepUnit::Line, TLineStepUnit::HalfLine, TLineStepUnit::TwoLines}) {
            schedules.append(
                BuildLineSchedule(LayOutLines(lines, cells, &TextCells), unit, 600).Pace);
        }
    }
    for (const TPaceSchedule &schedule : schedules) {
        QVERIFY(schedule.Steps.size() > 3);
        for (int i = 0; i < schedule.Steps.size(); ++i) {
            const TPaceStep &step = schedule.Steps.at(i);
            QCOMPARE(stored.at(step.Offset), step.Text.front());
            QVERIFY(i == 0 || step.Offset > schedule.Steps.at(i - 1).Offset);
            QCOMPARE(schedule.StepAtOffset(step.Offset, stored.size()), i);
            const int end = i + 1 < schedule.Steps.size() ? schedule.Steps.at(i + 1).Offset
                                                          : static_cast<int>(stored.size());
            QCOMPARE(schedule.StepAtOffset(end - 1, stored.size()), i);
        }
        // Outside the text: the first step.
        QCOMPARE(schedule.StepAtOffset(-1, stored.size()), 0);
        QCOMPARE(schedule.StepAtOffset(stored.size(), stored.size()), 0);
    }
}

QTEST_GUILESS_MAIN(TestArticleParagraphs)
#include "test_article_paragraphs.moc"
