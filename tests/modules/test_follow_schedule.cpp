/*
 * Checks the follow-reading pipeline without a window: CountReadingChars counts text, TWordCutter
 * cuts it into tokens of a kind, BuildFollowSchedule turns a list of paragraphs into ordered
 * TPaceStep entries under TFollowOptions and a characters-per-minute rate, and TPaceSchedule
 * times, retimes and looks up those steps. Each slot builds its own cutter and schedule from the
 * const sample paragraphs, so no state passes between slots. Helpers in the anonymous namespace
 * compare steps with their source text after dropping white space, because steps shed spaces at
 * their edges and split their lines with newlines. TPaceClock takes an injected time function, so
 * its position can be checked without waiting.
 */
#include "modules/PacerKit/FollowSchedule.h"
#include "modules/PacerKit/PaceClock.h"
#include "modules/PacerKit/ReadingChars.h"
#include "modules/PacerKit/WordCutter.h"

#include <QtTest>

namespace {

// Real prose and verse; each line is a paragraph.
const QStringList Prose{
    QStringLiteral("　　我在图书馆看书。中华人民共和国成立于1949年10月1日！"),
    QStringLiteral("他说：“你好，世界。”然后用Qt6写了3.14159和2,000个hello world程序；"),
    QStringLiteral("读书使人充实，讨论使人机智，笔记使人准确。你读过《红楼梦》吗？"),
};
// The title line has no mark at all, so it comes out as a paragraph and step of its own;
// verseLinesStayTogether relies on that.
const QStringList Poem{QStringLiteral("静夜思"), QStringLiteral("床前明月光，疑是地上霜。"),
                       QStringLiteral("举头望明月，低头思故乡。")};

// Real technical text: a paragraph of hostname(5) from manpages-zh and its colophon.
const QStringList HostnamePage{
    QStringLiteral("/etc/hostname 文件用于设置主机名。 在系统启动过程中，systemd 会通过 "
                   "sethostname(2) 系统调用来设置主机名。该文件应该仅包含一行表示主机名称的字"
                   "符串，并以换行符结束。 以\"#\"开头的行将被视为注释而被忽略。 "
                   "主机名最长64个字符，仅可由ASCII小写字母、数字、\"-\"(连字符)组成， "
                   "不能使用空格及以及其他标点符号等特殊字符。 注意：\"-\"不能用于开头或结尾，"
                   "也不能连续使用\"-\"字符。 换句话说， 主机名必须遵守DNS域名的命名规则。"),
    QStringLiteral("本页面中文版由中文 man 手册页计划提供。"),
    QStringLiteral("翻译人员：金步国"),
    QStringLiteral("金步国作品集：http://www.jinbuguo.com"),
};

// zh_CN catalogue messages: quotes around paths, options and signs.
const QStringList Catalogue{
    QStringLiteral("覆盖默认前缀（默认为“/usr”）"),
    QStringLiteral("您可以借由传递“--help”给子命令来查找子命令专属的选项信息。"),
    QStringLiteral("本地文件 URI“%s”不能包含“#”"),
    QStringLiteral("您必须在 sources.list 中指定代码源（deb-src）URI"),
    QStringLiteral("使用 GNU 软件的通用帮助：<http://www.gnu.org/gethelp/>"),
};

// Keeps schedule order, so a QCOMPARE against an expected list checks both the cut and the
// sequence.
QStringList StepTexts(const TPaceSchedule &schedule) {
    QStringList texts;
    for (const TPaceStep &step : schedule.Steps) {
        texts.append(step.Text);
    }
    return texts;
}

// Lines inside a step are separated by '\n'; removing them leaves the step texts back to back,
// while other spaces remain for callers to strip with WithoutSpaces.
QString Joined(const TPaceSchedule &schedule) {
    QString text;
    for (const TPaceStep &step : schedule.Steps) {
        text += step.Text;
    }
    return text.remove(u'\n');
}

// QChar::isSpace also holds for the full-width space U+3000, so paragraph indents vanish here too;
// each UTF-16 unit is tested on its own.
QString WithoutSpaces(const QString &text) {
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace()) {
            out += c;
        }
    }
    return out;
}

// The start offsets (in the text without spaces) at which the steps begin.
QList<qsizetype> StepStarts(const TPaceSchedule &schedule) {
    // Offsets run cumulatively: steps "读书" and "使人" start at 0 and 2. A step's '\n' is white space
    // and adds nothing, so the offsets line up with WithoutSpaces of the joined paragraphs.
    QList<qsizetype> starts;
    qsizetype at = 0;
    for (const TPaceStep &step : schedule.Steps) {
        starts.append(at);
        at += WithoutSpaces(step.Text).size();
    }
    return starts;
}

} // namespace

// Follow reading without a window: characters counted, words cut, steps made and timed.
class TestFollowSchedule : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot adds rows that QtTest feeds, one row at a time through QFETCH, to the slot
    // of the same name without the suffix.
    void countsAsTheLibrary_data();
    void countsAsTheLibrary();

    void cutterKeepsTextAndWords();
    void cutterKeepsDictionaryWordsWhole_data();
    void cutterKeepsDictionaryWordsWhole();
    void stepsOfRealSentences_data();
    void stepsOfRealSentences();
    void stepsGiveTheTextInOrder_data();
    void stepsGiveTheTextInOrder();
    void marksStayWithTheirWords_data();
    void marksStayWithTheirWords();
    void noStepSplitsAWord_data();
    void noStepSplitsAWord();
    void stepsEndAtSentenceEnds();
    void asciiWordsAndNumbersStayWhole_data();
    void asciiWordsAndNumbersStayWhole();
    void punctuationNeverStartsAStep();
    void byCharacters();
    void longPhrasesShareOutEvenly_data();
    void longPhrasesShareOutEvenly();
    void linesPerStep();
    void shortStepsTakeFewerLines_data();
    void shortStepsTakeFewerLines();
    void verseLinesStayTogether();
    void blankAndSignOnlyParagraphsGiveNoStep();

    // These slots check timing: totals and per-step durations derived from the rate, retiming, and
    // finding a step by time.
    void wholeArticleTakesItsTime_data();
    void wholeArticleTakesItsTime();
    void restsComeFromTheOtherSteps();
    void retimeKeepsProportions();
    void stepAtFindsTheStepOnScreen();
    void sentenceStartsAreLinked();

    void clockPausesAndMoves();
};

void TestFollowSchedule::countsAsTheLibrary_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    // An empty string counts as nothing.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("chinese") << "中文阅读" << 4;
    // Four Han characters plus the two full-width marks: 6.
    QTest::newRow("chinese punctuation counts") << "你好，世界。" << 6;
    // A run of ASCII letters is one unit and the double space adds nothing: 2.
    QTest::newRow("ascii words") << "hello  world" << 2;
    // "a-b, c.d!" gives a, b, c and d; the hyphen, comma, dot and bang add nothing: 4.
    QTest::newRow("ascii signs do not count") << "a-b, c.d!" << 4;
    // The dot breaks the number, so "3.14 2026" counts 3, 14 and 2026: 3.
    QTest::newRow("digits") << "3.14 2026" << 3;
    // Letters and digits run together as one unit: 用, Qt6 and 写 make 3.
    QTest::newRow("mixed") << "用Qt6写" << 3;
    // The supplementary character takes two UTF-16 units but counts once.
    QTest::newRow("surrogate pair is one") << QStringLiteral("𠀀字") << 2;
    // Unlike ASCII spaces, the full-width space counts, as 1.
    QTest::newRow("full-width space counts") << QStringLiteral("　a") << 2;
}

void TestFollowSchedule::countsAsTheLibrary() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QCOMPARE(CountReadingChars(text), count);
}

// Gluing the tokens back together must reproduce the input exactly, so the cutter may neither drop
// nor change a character; only Word and Number tokens are gathered for the dictionary checks.
void TestFollowSchedule::cutterKeepsTextAndWords() {
    const TWordCutter cutter;
    const QString text = Prose.join(u'\n');
    QString again;
    QStringList words;
    for (const TTextToken &token : cutter.Cut(text)) {
        again += token.Text;
        if (token.Kind == TTextToken::Word || token.Kind == TTextToken::Number) {
            words.append(token.Text);
        }
    }
    QCOMPARE(again, text);
    // Dictionary words, not single characters.
    QVERIFY(words.contains(QStringLiteral("中华人民共和国")));
    QVERIFY(words.contains(QStringLiteral("你好")));
    QVERIFY(words.contains(QStringLiteral("充实")));
    // The cutter keeps "3.14159" as one Number token, although CountReadingChars splits a number
    // at its dot.
    QVERIFY(words.contains(QStringLiteral("3.14159")));
    QVERIFY(words.contains(QStringLiteral("hello")));
    // Empty input gives no tokens at all.
    QVERIFY(cutter.Cut(QString()).isEmpty());
}

void TestFollowSchedule::cutterKeepsDictionaryWordsWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // Catalogue messages (zh_CN) and manpages-zh; ICU's dictionary cut these words apart.
    QTest::newRow("suffix 者") << "面向开发者的文件格式、协议和其他接口" << QStringList{"开发者"};
    QTest::newRow("suffix 化") << "水平最大化窗口" << QStringList{"最大化", "窗口"};
    QTest::newRow("源码") << "为源码包配置所需的编译依赖关系" << QStringList{"源码", "依赖"};
    QTest::newRow("页面") << "本页面中文版由中文 man 手册页计划提供。" << QStringList{"页面"};
    QTest::newRow("name of a firm")
        << "富士通西门子 Amilo 笔记本电脑" << QStringList{"西门子", "Amilo", "笔记本电脑"};
    // Names and words the list lacks, found in runs of single characters (manpages-zh; a
    // note of the 水墨唐诗 collection).
    QTest::newRow("unknown name") << "翻译人员：金步国" << QStringList{"翻译人员", "金步国"};
    QTest::newRow("unknown name before a word")
        << "金步国作品集" << QStringList{"金步国", "作品集"};
    QTest::newRow("unknown words in prose")
        << "特别是新嫁娘初到婆婆家" << QStringList{"新嫁娘", "初到", "婆婆", "家"};
    QTest::newRow("suffix 商, a word alone") << "制造商" << QStringList{"制造商"};
    QTest::newRow("the program's own term") << "止移跟读" << QStringList{"止移跟读"};
    // The leading digit must come out as a token of its own, apart from the Han words after it.
    QTest::newRow("mixed with a number")
        << "1以上的调试级将产生相当多的记录数据" << QStringList{"1", "调试", "记录", "数据"};
}

// Only Word and Number tokens enter found, so a mark token cannot satisfy a check; on failure the
// message lists every found token joined by '|'.
void TestFollowSchedule::cutterKeepsDictionaryWordsWhole() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    const TWordCutter cutter;
    QStringList found;
    QString again;
    for (const TTextToken &token : cutter.Cut(text)) {
        again += token.Text;
        if (token.Kind == TTextToken::Word || token.Kind == TTextToken::Number) {
            found.append(token.Text);
        }
    }
    QCOMPARE(again, text);
    for (const QString &word : words) {
        QVERIFY2(found.contains(word), qPrintable(found.join(u'|')));
    }
}

// Rows give one paragraph, the step size, the counting mode and the exact steps expected at one
// line a step.
void TestFollowSchedule::stepsOfRealSentences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("perStep");
    QTest::addColumn<bool>("byCharacters");
    QTest::addColumn<QStringList>("steps");
    // zh_CN catalogue messages and manpages-zh: quotes, options and paths stay whole and in
    // their place, words stay whole even when a step must hold more characters than asked.
    QTest::newRow("quoted option")
        << "您可以借由传递“--help”给子命令来查找子命令专属的选项信息。" << 5 << false
        << QStringList{"您可以借由传递“--help”", "给子命令来查找子", "命令专属的选项信息。"};
    QTest::newRow("quoted path in brackets") << "覆盖默认前缀（默认为“/usr”）" << 5 << false
                                             << QStringList{"覆盖默认前缀", "（默认为“/usr”）"};
    QTest::newRow("quoted signs") << "本地文件 URI“%s”不能包含“#”" << 5 << false
                                  << QStringList{"本地文件 URI", "“%s”不能包含“#”"};
    QTest::newRow("file name and hyphenated term")
        << "您必须在 sources.list 中指定代码源（deb-src）URI" << 5 << false
        << QStringList{"您必须在 sources.list 中", "指定代码源（deb-src）URI"};
    QTest::newRow("address in angle brackets")
        << "使用 GNU 软件的通用帮助：<http://www.gnu.org/gethelp/>" << 5 << false
        << QStringList{"使用 GNU 软件", "的通用帮助：", "<http://www.gnu.org/gethelp/>"};
    QTest::newRow("straight quotes around a sign")
        << "注意：\"-\"不能用于开头或结尾，也不能连续使用\"-\"字符。" << 5 << false
        << QStringList{"注意：\"-\"不能用于开头或", "结尾，也不能连续使用", "\"-\"字符。"};
    // By characters at 2 a step, "开发者" and "文件格式" are longer than a step, yet each stays one step.
    QTest::newRow("a word longer than a step, by characters")
        << "面向开发者的文件格式" << 2 << true << QStringList{"面向", "开发者", "的", "文件格式"};
    QTest::newRow("by characters, suffix word")
        << "水平最大化窗口" << 2 << true << QStringList{"水平", "最大化", "窗口"};
    // The enumeration mark 、 rides at the end of the word before it rather than opening the next
    // step.
    QTest::newRow("one word a step")
        << "面向开发者的文件格式、协议和其他接口" << 1 << false
        << QStringList{"面向", "开发者", "的", "文件格式、", "协议", "和", "其他", "接口"};
}

// One line a step at 300 a minute; only the step texts are checked here, not their times.
void TestFollowSchedule::stepsOfRealSentences() {
    QFETCH(QString, text);
    QFETCH(int, perStep);
    QFETCH(bool, byCharacters);
    QFETCH(QStringList, steps);
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        BuildFollowSchedule({text}, TFollowOptions{perStep, 1, byCharacters}, cutter, 300);
    QCOMPARE(StepTexts(schedule), steps);
}

// Five step sizes by two line counts by both modes: 20 rows.
void TestFollowSchedule::stepsGiveTheTextInOrder_data() {
    QTest::addColumn<int>("perStep");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("byCharacters");
    for (int perStep : {1, 2, 3, 5, 8}) {
        for (int lines : {1, 2}) {
            QTest::addRow("%d words, %d lines", perStep, lines) << perStep << lines << false;
            QTest::addRow("%d characters, %d lines", perStep, lines) << perStep << lines << true;
        }
    }
}

// All four sample sets go in together, so breaks between paragraphs of different kinds of text are
// crossed too.
void TestFollowSchedule::stepsGiveTheTextInOrder() {
    QFETCH(int, perStep);
    QFETCH(int, lines);
    QFETCH(bool, byCharacters);
    const TWordCutter cutter;
    const QStringList text = HostnamePage + Catalogue + Prose + Poem;
    const TPaceSchedule schedule =
        BuildFollowSchedule(text, TFollowOptions{perStep, lines, byCharacters}, cutter, 300);
    // Every character in its place: only white space at the edges of steps and lines goes.
    QCOMPARE(WithoutSpaces(Joined(schedule)), WithoutSpaces(text.join(QString())));
    // Each step is a piece of its paragraph as written, its lines joined by what they hid.
    for (const TPaceStep &step : schedule.Steps) {
        // A multi-line step holds '\n' that no paragraph has, so only its first line is looked up;
        // it must sit inside some single paragraph.
        const QStringList stepLines = step.Text.split(u'\n');
        bool found = false;
        for (const QString &paragraph : text) {
            // found stays true once any paragraph holds the line.
            found = found || paragraph.contains(stepLines.first());
        }
        QVERIFY2(found, qPrintable(step.Text));
    }
}

// Four sizes in both modes: 8 rows, all at one line a step.
void TestFollowSchedule::marksStayWithTheirWords_data() {
    QTest::addColumn<int>("perStep");
    QTest::addColumn<bool>("byCharacters");
    for (int perStep : {1, 2, 3, 5}) {
        QTest::addRow("%d words", perStep) << perStep << false;
        QTest::addRow("%d characters", perStep) << perStep << true;
    }
}

void TestFollowSchedule::marksStayWithTheirWords() {
    QFETCH(int, perStep);
    QFETCH(bool, byCharacters);
    const TWordCutter cutter;
    const QStringList text = HostnamePage + Catalogue + Prose + Poem;
    const TPaceSchedule schedule =
        BuildFollowSchedule(text, TFollowOptions{perStep, 1, byCharacters}, cutter, 300);
    for (const TPaceStep &step : schedule.Steps) {
        // A step must not open with a clause mark, sentence end or closing bracket or quote,
        // full-width or ASCII.
        QVERIFY2(!QStringLiteral("，。、；：？！）》」』”’,.;:?!)").contains(step.Text.front()),
                 qPrintable(step.Text));
        // Nor may it end with an opening bracket or quote, which belongs with the text after it.
        QVERIFY2(!QStringLiteral("（《「『“‘(").contains(step.Text.back()), qPrintable(step.Text));
        // A path, address or quoted sign is never cut: a step with its start holds it whole.
        const QList<std::pair<QString, QString>> wholes{
            {"/etc/h", "/etc/hostname"},
            {"sethost", "sethostname(2)"},
            {"http://www.j", "http://www.jinbuguo.com"},
            {"http://www.g", "<http://www.gnu.org/gethelp/>"},
            {"/us", "“/usr”）"},
            {"--", "“--help”"},
            {"\"-", "\"-\""},
            {"\"#", "\"#\""},
            {"“#", "“#”"},
            {"deb", "（deb-src）"},
            {"%", "“%s”"},
        };
        // If a step holds the start of one of these pieces it must hold the whole piece, brackets
        // and quotes included: a step with "--" must contain “--help” with both curly quotes.
        for (const auto &[head, whole] : wholes) {
            QVERIFY2(!step.Text.contains(head) || step.Text.contains(whole), qPrintable(step.Text));
        }
    }
}

void TestFollowSchedule::noStepSplitsAWord_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("lines");
    for (int words : {1, 2, 3, 5, 8}) {
        for (int lines : {1, 2}) {
            QTest::addRow("%d words, %d lines", words, lines) << words << lines;
        }
    }
}

// Word mode only; the cutter's tokens over the joined paragraphs serve as the list of words that
// no step may split.
void TestFollowSchedule::noStepSplitsAWord() {
    QFETCH(int, words);
    QFETCH(int, lines);
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        BuildFollowSchedule(Prose, TFollowOptions{words, lines, false}, cutter, 300);
    // Paragraphs are joined without a separator, matching Joined, which leaves none between steps
    // either.
    const QString all = WithoutSpaces(Prose.join(QString()));
    QCOMPARE(WithoutSpaces(Joined(schedule)), all);
    // No step boundary falls inside a word of more than one character.
    const QList<qsizetype> starts = StepStarts(schedule);
    qsizetype at = 0;
    // at tracks each token's start in spaceless offsets; "中华人民共和国" at offset at covers at to at +
    // 6, so at + 1 through at + 6 must not be step starts. White-space tokens have length 0 and
    // the inner loop skips them.
    for (const TTextToken &token : cutter.Cut(Prose.join(QString()))) {
        const qsizetype length = WithoutSpaces(token.Text).size();
        for (qsizetype inside = at + 1; inside < at + length; ++inside) {
            QVERIFY2(!starts.contains(inside), qPrintable(token.Text));
        }
        at += length;
    }
    // A step of n lines holds n - 1 newlines, so this caps every step at the requested line count.
    for (const TPaceStep &step : schedule.Steps) {
        QVERIFY(step.Text.count(u'\n') < lines);
    }
}

void TestFollowSchedule::stepsEndAtSentenceEnds() {
    const TWordCutter cutter;
    // With room for many words a step is a sentence (or a paragraph's end).
    const TPaceSchedule schedule =
        BuildFollowSchedule(Prose, TFollowOptions{40, 1, false}, cutter, 300);
    QStringList texts;
    for (const TPaceStep &step : schedule.Steps) {
        texts.append(step.Text);
        // Every step rests here, whether it ends at a sentence end or a paragraph end.
        QVERIFY(step.Rests);
    }
    // The closing quote after "世界。" stays with its sentence rather than opening the next step.
    QCOMPARE(texts, (QStringList{
                        QStringLiteral("我在图书馆看书。"),
                        QStringLiteral("中华人民共和国成立于1949年10月1日！"),
                        QStringLiteral("他说：“你好，世界。”"),
                        QStringLiteral("然后用Qt6写了3.14159和2,000个hello world程序；"),
                        QStringLiteral("读书使人充实，讨论使人机智，笔记使人准确。"),
                        QStringLiteral("你读过《红楼梦》吗？"),
                    }));
    // With few words a step still never runs past a sentence end.
    const TPaceSchedule small =
        BuildFollowSchedule(Prose, TFollowOptions{4, 1, false}, cutter, 300);
    for (const TPaceStep &step : small.Steps) {
        // chopped(1) drops the last character, so a sentence end may be the last or the
        // second-to-last character: "世界。”" leaves body "世界。", which ends with "。".
        const QString body = step.Text.chopped(1);
        for (const QChar end : QStringLiteral("。！？；")) {
            QVERIFY2(!body.contains(end) || body.endsWith(end), qPrintable(step.Text));
        }
    }
}

// Two word sizes and two character sizes, all at one line a step.
void TestFollowSchedule::asciiWordsAndNumbersStayWhole_data() {
    QTest::addColumn<bool>("byCharacters");
    QTest::addColumn<int>("words");
    QTest::newRow("words 1") << false << 1;
    QTest::newRow("words 3") << false << 3;
    QTest::newRow("characters 1") << true << 1;
    QTest::newRow("characters 2") << true << 2;
}

void TestFollowSchedule::asciiWordsAndNumbersStayWhole() {
    QFETCH(bool, byCharacters);
    QFETCH(int, words);
    const TWordCutter cutter;
    const QStringList text{QStringLiteral("版本Qt6发布于2026年，售价3.14159元或2,000元，"
                                          "名叫SpeedReader的程序")};
    const TPaceSchedule schedule =
        BuildFollowSchedule(text, TFollowOptions{words, 1, byCharacters}, cutter, 300);
    // Each piece must appear unbroken in at least one step; which step holds it is not checked.
    for (const QString &whole :
         {QStringLiteral("Qt6"), QStringLiteral("2026"), QStringLiteral("3.14159"),
          QStringLiteral("2,000"), QStringLiteral("SpeedReader")}) {
        bool found = false;
        for (const TPaceStep &step : schedule.Steps) {
            found = found || step.Text.contains(whole);
        }
        QVERIFY2(found, qPrintable(whole));
    }
}

// Word mode at 1 to 3 words over prose and verse, with narrower sets of marks than
// marksStayWithTheirWords.
void TestFollowSchedule::punctuationNeverStartsAStep() {
    const TWordCutter cutter;
    for (int words : {1, 2, 3}) {
        const TPaceSchedule schedule =
            BuildFollowSchedule(Prose + Poem, TFollowOptions{words, 1, false}, cutter, 300);
        for (const TPaceStep &step : schedule.Steps) {
            const QChar first = step.Text.at(0);
            const QChar last = step.Text.back();
            QVERIFY2(!QStringLiteral("，。！？；：、”》）").contains(first), qPrintable(step.Text));
            QVERIFY2(!QStringLiteral("“《（").contains(last), qPrintable(step.Text));
        }
    }
}

void TestFollowSchedule::byCharacters() {
    const TWordCutter cutter;
    // Two characters a step with one line; the clause mark joins the step before it, even though
    // that makes "充实，" three counted characters.
    const TPaceSchedule schedule = BuildFollowSchedule(
        {QStringLiteral("读书使人充实，讨论使人机智。")}, TFollowOptions{2, 1, true}, cutter, 300);
    QStringList texts;
    for (const TPaceStep &step : schedule.Steps) {
        texts.append(step.Text);
    }
    // Two characters a step, the clause mark after a full step, the sentence end kept.
    QCOMPARE(texts, (QStringList{"读书", "使人", "充实，", "讨论", "使人", "机智。"}));
}

// Rows pair a paragraph and a step size in characters with the exact steps expected, one line a
// step.
void TestFollowSchedule::longPhrasesShareOutEvenly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("perStep");
    QTest::addColumn<QStringList>("steps");
    // By characters: the step's size is counted in characters, its words kept whole.
    QTest::newRow("seven-character verse, five a step: 4 + 3 at the caesura")
        << "烹羊宰牛且为乐，会须一饮三百杯。" << 5
        << QStringList{"烹羊宰牛", "且为乐，", "会须一饮", "三百杯。"};
    // "读书使人充实，" at 4 a step gives 读书使人 and then 充实 with its mark, never a step that splits 充实.
    QTest::newRow("six characters in words of two, four a step: words kept whole")
        << "读书使人充实，讨论使人机智。" << 4
        << QStringList{"读书使人", "充实，", "讨论使人", "机智。"};
    // 床前明月光 is exactly 5 characters, so it fills one step and its mark goes with it.
    QTest::newRow("a phrase that fits stays one step")
        << "床前明月光，疑是地上霜。" << 5 << QStringList{"床前明月光，", "疑是地上霜。"};
}

void TestFollowSchedule::longPhrasesShareOutEvenly() {
    QFETCH(QString, text);
    QFETCH(int, perStep);
    QFETCH(QStringList, steps);
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        BuildFollowSchedule({text}, TFollowOptions{perStep, 1, true}, cutter, 300);
    QStringList texts;
    for (const TPaceStep &step : schedule.Steps) {
        texts.append(step.Text);
    }
    QCOMPARE(texts, steps);
}

// The unpunctuated run makes a first step long enough to need both lines.
void TestFollowSchedule::linesPerStep() {
    const TWordCutter cutter;
    const TPaceSchedule schedule = BuildFollowSchedule(
        {QStringLiteral("中华人民共和国成立于一九四九年十月一日北京天安门广场")},
        TFollowOptions{8, 2, false}, cutter, 300);
    QVERIFY(!schedule.Steps.isEmpty());
    // Exactly two lines, neither one nor more.
    const QStringList lines = schedule.Steps.first().Text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    // About equal halves.
    QVERIFY(qAbs(CountReadingChars(lines[0]) - CountReadingChars(lines[1])) <= 4);
}

// Rows give one paragraph, the step size, the line count, the mode and the exact steps expected.
void TestFollowSchedule::shortStepsTakeFewerLines_data() {
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<int>("perStep");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("byCharacters");
    QTest::addColumn<QStringList>("steps");
    // A line holds a full step's share (10 words over 3 lines: 4), so a short sentence is one
    // line, not three short ones ("我在 / 图书馆 / 看书。").
    QTest::newRow("a short sentence, one line")
        << Prose[0] << 10 << 3 << false
        << QStringList{QStringLiteral("我在图书馆看书。"),
                       QStringLiteral("中华人民共和国\n成立于1949年\n10月1日！")};
    // Each clause up to its mark takes a line, and the following sentence fits on a single line,
    // so it is a step of one line.
    QTest::newRow("clauses of two lines, a sentence of one")
        << Prose[2] << 10 << 3 << false
        << QStringList{QStringLiteral("读书使人充实，\n讨论使人机智，"),
                       QStringLiteral("笔记使人准确。"), QStringLiteral("你读过《红楼梦》吗？")};
    // The quoted option stays whole at the end of the first line of its step.
    QTest::newRow("a catalogue message")
        << Catalogue[1] << 10 << 3 << false
        << QStringList{QStringLiteral("您可以借由传递“--help”\n给子命令来"),
                       QStringLiteral("查找子命令专属\n的选项信息。")};
    // By characters, 8 over 2 lines: 4 a line; a longer word stays whole on its line.
    QTest::newRow("by characters")
        << Prose[0] << 8 << 2 << true
        << QStringList{QStringLiteral("我在图书馆\n看书。"), QStringLiteral("中华人民共和国"),
                       QStringLiteral("成立于\n1949年"), QStringLiteral("10月1日！")};
}

void TestFollowSchedule::shortStepsTakeFewerLines() {
    QFETCH(QString, paragraph);
    QFETCH(int, perStep);
    QFETCH(int, lines);
    QFETCH(bool, byCharacters);
    QFETCH(QStringList, steps);
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        BuildFollowSchedule({paragraph}, TFollowOptions{perStep, lines, byCharacters}, cutter, 300);
    // For rows from Prose[0], the paragraph opens with a full-width indent, yet the first expected
    // step begins at "我": white space at a step's edge is not shown.
    QCOMPARE(StepTexts(schedule), steps);
}

// Five words a step with one line; each verse clause is one step and the title is one too.
void TestFollowSchedule::verseLinesStayTogether() {
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        BuildFollowSchedule(Poem, TFollowOptions{5, 1, false}, cutter, 300);
    QStringList texts;
    for (const TPaceStep &step : schedule.Steps) {
        texts.append(step.Text);
    }
    QCOMPARE(texts, (QStringList{"静夜思", "床前明月光，", "疑是地上霜。", "举头望明月，",
                                 "低头思故乡。"}));
    QVERIFY(schedule.Steps[0].Rests);  // a title line is a paragraph
    QVERIFY(!schedule.Steps[1].Rests); // a clause mark ends the step but is no sentence end
    QVERIFY(schedule.Steps[2].Rests);
}

// Empty, space-only and sign-only paragraphs give no step; only the last paragraph has anything to
// show. Default options are used.
void TestFollowSchedule::blankAndSignOnlyParagraphsGiveNoStep() {
    const TWordCutter cutter;
    const TPaceSchedule schedule = BuildFollowSchedule(
        {QString(), QStringLiteral("   "), QStringLiteral("* * *"), QStringLiteral("好。")},
        TFollowOptions{}, cutter, 300);
    QCOMPARE(schedule.Steps.size(), 1);
    QCOMPARE(schedule.Steps[0].Text, QStringLiteral("好。"));
    // With no paragraphs the schedule is empty, lasts 0 ms and StepAt gives -1, unlike
    // stepAtFindsTheStepOnScreen, where times outside the schedule clamp to the first or last
    // step.
    const TPaceSchedule none = BuildFollowSchedule({}, TFollowOptions{}, cutter, 300);
    QVERIFY(none.IsEmpty());
    QCOMPARE(none.TotalMs(), 0);
    QCOMPARE(none.StepAt(100), -1);
}

// Rates that do not divide 600,000,000 evenly make the total a rounded value: at 3053 it is about
// 196528.005 ms, at 1547 about 387847.45 ms, both rounding down.
void TestFollowSchedule::wholeArticleTakesItsTime_data() {
    QTest::addColumn<int>("cpm");
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("byCharacters");
    QTest::addColumn<bool>("indented"); // paragraphs open with full-width spaces
    QTest::newRow("600, 5 words") << 600 << 5 << false << false;
    QTest::newRow("300, 1 word") << 300 << 1 << false << false;
    QTest::newRow("3053, 3 characters") << 3053 << 3 << true << false;
    QTest::newRow("600, 5 words, indented") << 600 << 5 << false << true;
    QTest::newRow("1547, 2 characters, indented") << 1547 << 2 << true << true;
}

void TestFollowSchedule::wholeArticleTakesItsTime() {
    QFETCH(int, cpm);
    QFETCH(int, words);
    QFETCH(bool, byCharacters);
    QFETCH(bool, indented);
    // An article of exactly 10,000 counted characters; an indent and a line of full-width
    // spaces count as the library counts them, though no step shows them.
    QStringList article;
    int chars = 0;
    while (chars < 10000) {
        // Paragraphs cycle through the six samples by the article's current size; each sample's
        // own full-width spaces are removed so that only the flag adds indents.
        QString paragraph = (Prose + Poem).at(article.size() % (Prose.size() + Poem.size()));
        paragraph.remove(QStringLiteral("　"));
        if (indented) {
            // Two full-width spaces add 2 counted characters to each paragraph.
            paragraph.prepend(QStringLiteral("　　"));
            // When the article size modulo 7 is 3, a lone full-width space line goes in before the
            // paragraph and counts as 1.
            if (article.size() % 7 == 3) {
                article.append(QStringLiteral("　")); // a line that shows nothing
                chars += 1;
            }
        }
        article.append(paragraph);
        chars += CountReadingChars(paragraph);
    }
    while (chars > 10000) {
        // Dropping the last character lowers the count by one at most.
        chars -= CountReadingChars(article.last());
        article.last().chop(1);
        chars += CountReadingChars(article.last());
    }
    QCOMPARE(chars, 10000);
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        BuildFollowSchedule(article, TFollowOptions{words, 1, byCharacters}, cutter, cpm);
    // TotalChars includes the indent and blank-line characters that no step shows.
    QCOMPARE(schedule.TotalChars(), 10000);
    // At 600 a minute, 10,000 characters take 10000 × 60000 / 600 = 1,000,000 ms.
    const qint64 expected = std::llround(10000 * 60000.0 / cpm);
    QCOMPARE(schedule.TotalMs(), expected);
    qint64 sum = 0;
    // Steps must tile the time: each starts where the one before ended, none is negative, and the
    // rounded durations add up to the exact total.
    for (qsizetype i = 0; i < schedule.Steps.size(); ++i) {
        const TPaceStep &step = schedule.Steps[i];
        QCOMPARE(step.StartMs, sum);
        QVERIFY(step.DurationMs >= 0);
        sum += step.DurationMs;
    }
    QCOMPARE(sum, expected);
}

// A schedule assembled by hand: four steps of 4 characters each, weights set directly, and Retime
// alone computes the times.
void TestFollowSchedule::restsComeFromTheOtherSteps() {
    TPaceSchedule schedule;
    schedule.Weights = TPaceWeights{100, 200, 300, 5};
    const QStringList texts{"甲乙丙丁", "甲乙丙，", "甲乙丙丁", "甲乙丙。"};
    for (const QString &text : texts) {
        TPaceStep step;
        step.Text = text;
        step.Chars = 4;
        schedule.Steps.append(step);
    }
    // Only the last step rests and ends its paragraph; the second step ends in a clause mark and
    // the fourth in a full stop.
    schedule.Steps.last().Rests = schedule.Steps.last().EndsParagraph = true;
    schedule.Retime(240); // 16 characters at 240 a minute: 4 s in all
    QCOMPARE(schedule.TotalMs(), 4000);
    // Weights 4, 4 + 1, 4, 4 + 3 of 20: the paragraph's end rests in place of its full stop.
    QCOMPARE(schedule.Steps[0].DurationMs, 800);
    QCOMPARE(schedule.Steps[1].DurationMs, 1000);
    QCOMPARE(schedule.Steps[2].DurationMs, 800);
    QCOMPARE(schedule.Steps[3].DurationMs, 1400);
}

// Default options at 300 a minute, then the same schedule is retimed at double speed.
void TestFollowSchedule::retimeKeepsProportions() {
    const TWordCutter cutter;
    TPaceSchedule schedule = BuildFollowSchedule(Prose, TFollowOptions{}, cutter, 300);
    // A copy of the steps as timed at 300, for comparison after Retime changes them in place.
    const QList<TPaceStep> slow = schedule.Steps;
    schedule.Retime(600);
    QCOMPARE(schedule.Cpm(), 600);
    for (qsizetype i = 0; i < slow.size(); ++i) {
        // Doubling the rate halves every start; 2 ms of slack allows for per-step rounding. The
        // texts stay as they were, so Retime changes only times.
        QVERIFY(qAbs(schedule.Steps[i].StartMs * 2 - slow[i].StartMs) <= 2);
        QCOMPARE(schedule.Steps[i].Text, slow[i].Text);
    }
}

// StepAt maps a time to the index of the step shown at that time.
void TestFollowSchedule::stepAtFindsTheStepOnScreen() {
    const TWordCutter cutter;
    const TPaceSchedule schedule = BuildFollowSchedule(Poem, TFollowOptions{}, cutter, 300);
    // Times before the start clamp to the first step.
    QCOMPARE(schedule.StepAt(-10), 0);
    QCOMPARE(schedule.StepAt(0), 0);
    for (qsizetype i = 1; i < schedule.Steps.size(); ++i) {
        const qint64 start = schedule.Steps[i].StartMs;
        // A step owns its start time: one millisecond earlier still belongs to the step before.
        QCOMPARE(schedule.StepAt(start - 1), i - 1);
        QCOMPARE(schedule.StepAt(start), i);
    }
    // Times past the end clamp to the last step.
    QCOMPARE(schedule.StepAt(schedule.TotalMs() + 5000), schedule.Steps.size() - 1);
}

// CharsBefore must equal the sum of Chars over earlier steps, and SentenceStart the index of the
// first step of the step's sentence.
void TestFollowSchedule::sentenceStartsAreLinked() {
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        BuildFollowSchedule({QStringLiteral("读书使人充实，讨论使人机智，笔记使人准确。好。")},
                            TFollowOptions{2, 1, false}, cutter, 300);
    int chars = 0;
    for (qsizetype i = 0; i < schedule.Steps.size(); ++i) {
        const TPaceStep &step = schedule.Steps[i];
        QCOMPARE(step.CharsBefore, chars);
        chars += step.Chars;
        // Clause marks do not begin a sentence, so every step up to the full stop points to step
        // 0, while "好。" opens a new sentence and points to itself.
        QCOMPARE(step.SentenceStart, step.Text == QStringLiteral("好。") ? int(i) : 0);
    }
}

// The lambda reads now by reference, so changing now moves the clock's time source.
void TestFollowSchedule::clockPausesAndMoves() {
    qint64 now = 1000;
    TPaceClock clock([&now] { return now; });
    // A new clock is paused at 0, and time passing while paused does not move it.
    QVERIFY(clock.IsPaused());
    now += 500;
    QCOMPARE(clock.PositionMs(), 0);
    clock.Resume();
    now += 300;
    QCOMPARE(clock.PositionMs(), 300);
    clock.Pause();
    now += 10000;
    QCOMPARE(clock.PositionMs(), 300);
    // Setting the position while paused holds it until Resume; from then on elapsed time adds to
    // 2000.
    clock.SetPositionMs(2000);
    clock.Resume();
    now += 250;
    QCOMPARE(clock.PositionMs(), 2250);
    clock.SetPositionMs(100); // moving while running keeps running
    now += 50;
    QCOMPARE(clock.PositionMs(), 150);
    clock.Resume(); // a second resume changes nothing
    QCOMPARE(clock.PositionMs(), 150);
}

// QTEST_MAIN supplies main and runs every private slot in turn; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFollowSchedule)
#include "test_follow_schedule.moc"
