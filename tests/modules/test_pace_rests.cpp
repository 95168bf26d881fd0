#include "modules/PacerKit/FollowSchedule.h"
#include "modules/PacerKit/LineLayout.h"
#include "modules/PacerKit/LineSchedule.h"
#include "modules/PacerKit/PacerSettings.h"
#include "modules/PacerKit/ReadingChars.h"
#include "modules/PacerKit/WordCutter.h"

#include <QProcess>
#include <QtTest>

#include <cmath>

namespace {

// The text of a Chinese man page (manpages-zh), its roff requests left out: real prose with
// options, paths and addresses.
QStringList ManPage(const char *page) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"),
               {QStringLiteral("-dc"),
                QStringLiteral("/usr/share/man/zh_CN/man1/%1.1.gz").arg(QLatin1String(page))});
    gzip.waitForFinished();
    QStringList lines;
    for (const QString &line : QString::fromUtf8(gzip.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(u'.') && !line.startsWith(u'\'')) {
            lines << line;
        }
    }
    return lines;
}

TPaceStep Step(const QString &text, bool endsParagraph = false) {
    TPaceStep step;
    step.Text = text;
    step.Chars = CountReadingChars(text);
    step.Rests = step.EndsParagraph = endsParagraph;
    return step;
}

} // namespace

// The rests of both reader modules and the time of long Latin words: graded as a reader feels
// them, taken from the other steps, set in each module's configuration.
class TestPaceRests : public QObject {
    Q_OBJECT
private slots:
    void wholeArticleKeepsItsPace_data();
    void wholeArticleKeepsItsPace();
    void restsAreGraded_data();
    void restsAreGraded();
    void asciiMarksRestOnlyInContext_data();
    void asciiMarksRestOnlyInContext();
    void longLatinWordsTakeLonger();
    void weightsChangeTheSteps();
    void configurationRoundTrip_data();
    void configurationRoundTrip();
};

void TestPaceRests::wholeArticleKeepsItsPace_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("byLines");
    QTest::addColumn<int>("cpm");
    for (const char *page : {"bash", "ssh", "find"}) {
        for (const bool byLines : {false, true}) {
            for (const int cpm : {300, 600, 1500}) {
                QTest::addRow("%s %s %d", page, byLines ? "line" : "follow", cpm)
                    << QByteArray(page) << byLines << cpm;
            }
        }
    }
}

void TestPaceRests::wholeArticleKeepsItsPace() {
    QFETCH(QByteArray, page);
    QFETCH(bool, byLines);
    QFETCH(int, cpm);
    const QStringList text = ManPage(page.constData());
    const int chars = CountReadingChars(text.join(u'\n'));
    QVERIFY2(chars > 1000, "manpages-zh is missing");
    const TWordCutter cutter;
    const TPaceSchedule schedule =
        byLines
            ? BuildLineSchedule(LayOutLines(text, 60, &TextCells), TLineStepUnit::Line, cpm).Pace
            : BuildFollowSchedule(text, TFollowOptions{}, cutter, cpm);
    if (!byLines) {
        QCOMPARE(schedule.TotalChars(), chars);
    }
    // The steps, rests and all, end within 1 % of N / pace, one after the other (line reading
    // drops a full-width space that ends a laid-out line).
    const double expected = chars * 60000.0 / cpm;
    qint64 end = 0;
    int rested = 0;
    for (const TPaceStep &step : schedule.Steps) {
        QCOMPARE(step.StartMs, end);
        end += step.DurationMs;
        rested += schedule.StepWeight(step) > step.Chars ? 1 : 0;
    }
    QVERIFY2(std::abs(end - expected) <= expected / 100,
             qPrintable(QStringLiteral("%1 ms for %2").arg(end).arg(expected)));
    QVERIFY(rested > schedule.Steps.size() / 10);
}

void TestPaceRests::restsAreGraded_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("comma");
    QTest::addColumn<QString>("sentence");
    // Steps of follow reading from manpages-zh and zh_CN catalogues, each ended three ways.
    QTest::newRow("chinese marks") << "该文件应该仅包含一行"
                                   << "该文件应该仅包含一行，"
                                   << "该文件应该仅包含一行。";
    QTest::newRow("enumeration") << "数字、字母"
                                 << "数字、字母；"
                                 << "数字、字母！";
    QTest::newRow("closing quote") << "以“#”开头"
                                   << "以“#”开头："
                                   << "以“#”开头。”";
    QTest::newRow("ascii") << "run the command"
                           << "run the command,"
                           << "run the command.";
    QTest::newRow("ellipsis") << "未完成的任务"
                              << "未完成的任务、"
                              << "未完成的任务……";
}

void TestPaceRests::restsAreGraded() {
    QFETCH(QString, plain);
    QFETCH(QString, comma);
    QFETCH(QString, sentence);
    TPaceSchedule schedule;
    // Each step ended by its mark weighs more than the same words without it, a sentence more
    // than a clause, a paragraph's end the most.
    const double none = schedule.StepWeight(Step(plain));
    const double clause = schedule.StepWeight(Step(comma)) - 1;
    const double full = schedule.StepWeight(Step(sentence)) - CountReadingChars(sentence) +
                        CountReadingChars(plain);
    const double paragraph = schedule.StepWeight(Step(sentence, true)) -
                             CountReadingChars(sentence) + CountReadingChars(plain);
    QCOMPARE_GT(clause, none + 0.5);
    QCOMPARE_GT(full, clause + 1.0);
    QCOMPARE_GT(paragraph, full + 1.0);
    // Whatever a paragraph's step ends with, it rests the paragraph's rest, once.
    QCOMPARE(schedule.StepWeight(Step(plain, true)), paragraph);
}

void TestPaceRests::asciiMarksRestOnlyInContext_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rests");
    QTest::newRow("address") << "http://www.gnu.org/gethelp/" << false;
    QTest::newRow("number") << "2,000个3.14159" << false;
    QTest::newRow("time") << "12:30开始" << false;
    QTest::newRow("file name") << "apt.conf文件" << false;
    QTest::newRow("sentence before chinese") << "It works.然后" << true;
    QTest::newRow("clause before space") << "first, then" << true;
    QTest::newRow("colon at the end") << "Usage:" << true;
}

void TestPaceRests::asciiMarksRestOnlyInContext() {
    QFETCH(QString, text);
    QFETCH(bool, rests);
    TPaceSchedule schedule;
    schedule.Weights.LettersPerChar = 40; // only a rest can add weight
    const TPaceStep step = Step(text);
    QCOMPARE(schedule.StepWeight(step) > step.Chars, rests);
}

void TestPaceRests::longLatinWordsTakeLonger() {
    // A zh_CN catalogue message with a long address against one with short words; each counts
    // as the library counts it.
    const QString address =
        QStringLiteral("见 https://salsa.debian.org/installer-team/debian-installer");
    const QString longWord = QStringLiteral("见 internationalization");
    const QString shortWords = QStringLiteral("见 the man page");
    TPaceSchedule schedule;
    schedule.Steps = {Step(shortWords), Step(longWord), Step(address)};
    QCOMPARE(schedule.Steps[1].Chars, 2);
    schedule.Retime(600);
    const TPaceStep &shortStep = schedule.Steps[0];
    const TPaceStep &longStep = schedule.Steps[1];
    const TPaceStep &addressStep = schedule.Steps[2];
    // One word of twenty letters takes longer than three short ones, though it counts fewer.
    QCOMPARE_GT(longStep.DurationMs, shortStep.DurationMs);
    // The address's letters are read: far more than one short word's time a counted word.
    QCOMPARE_GT(double(addressStep.DurationMs) / addressStep.Chars,
                1.15 * double(shortStep.DurationMs) / shortStep.Chars);
    // And the article still takes its counted characters' time.
    const int chars = shortStep.Chars + longStep.Chars + addressStep.Chars;
    QCOMPARE(schedule.TotalMs(), std::llround(chars * 60000.0 / 600));
}

void TestPaceRests::weightsChangeTheSteps() {
    // The weights a module's configuration sets reach the steps of both methods.
    const QStringList text{QStringLiteral("读书使人充实，讨论使人机智，笔记使人准确。"),
                           QStringLiteral("你读过《红楼梦》吗？")};
    const TWordCutter cutter;
    const TPaceWeights quiet{0, 0, 0, 40};
    const TPaceSchedule plain = BuildFollowSchedule(text, TFollowOptions{}, cutter, 600, quiet);
    const TPaceSchedule rested = BuildFollowSchedule(text, TFollowOptions{}, cutter, 600);
    QCOMPARE(plain.Steps.size(), rested.Steps.size());
    QCOMPARE(plain.TotalMs(), rested.TotalMs());
    // Without rests every step is its characters' time; with them a short paragraph's end
    // takes longer.
    for (const TPaceStep &step : plain.Steps) {
        QVERIFY(std::abs(step.DurationMs - step.Chars * 100) <= 1);
    }
    QCOMPARE_GT(rested.Steps.last().DurationMs, plain.Steps.last().DurationMs);
    const QList<TLaidLine> lines = LayOutLines(text, 2000, &TextCells);
    const TLineSchedule linesPlain = BuildLineSchedule(lines, TLineStepUnit::Line, 600, quiet);
    const TLineSchedule linesRested = BuildLineSchedule(lines, TLineStepUnit::Line, 600);
    QCOMPARE(linesPlain.Pace.Steps.last().DurationMs, linesPlain.Pace.Steps.last().Chars * 100);
    QCOMPARE_GT(linesRested.Pace.Steps.last().DurationMs, linesPlain.Pace.Steps.last().DurationMs);
}

void TestPaceRests::configurationRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("comma");
    QTest::addColumn<int>("sentence");
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<int>("letters");
    const TPaceWeights defaults;
    QTest::newRow("without the new attributes")
        << TFlashSettings::DefaultText << defaults.CommaRest << defaults.SentenceRest
        << defaults.ParagraphRest << defaults.LettersPerChar;
    QTest::newRow("line reading without them")
        << TBlockSettings::DefaultText << defaults.CommaRest << defaults.SentenceRest
        << defaults.ParagraphRest << defaults.LettersPerChar;
    QTest::newRow("with them, among unknown ones")
        << "<flashConfig sentenceRest=\"250\" mode=\"0\" x=\"y\" commaRest=\"0\" "
           "lettersPerChar=\"7\" paragraphRest=\"1200\"/>"
        << 0 << 250 << 1200 << 7;
    QTest::newRow("unreadable and out of range")
        << "<blockConfig commaRest=\"abc\" sentenceRest=\"-5\" paragraphRest=\"99999\" "
           "lettersPerChar=\"0\"/>"
        << defaults.CommaRest << 0 << 2000 << 1;
}

void TestPaceRests::configurationRoundTrip() {
    QFETCH(QString, text);
    QFETCH(int, comma);
    QFETCH(int, sentence);
    QFETCH(int, paragraph);
    QFETCH(int, letters);
    const bool flash = text.startsWith(QStringLiteral("<flash"));
    const TFlashSettings follow(text);
    const TBlockSettings line(text);
    const TPacerSettings &settings = flash ? static_cast<const TPacerSettings &>(follow) : line;
    QVERIFY(!settings.StartedFromDefaults());
    const TPaceWeights weights = settings.PaceWeights();
    QCOMPARE(weights.CommaRest, comma);
    QCOMPARE(weights.SentenceRest, sentence);
    QCOMPARE(weights.ParagraphRest, paragraph);
    QCOMPARE(weights.LettersPerChar, letters);
    // Reading the weights changes nothing: the very text comes back.
    QCOMPARE(settings.Text(), text);
}

QTEST_MAIN(TestPaceRests)
#include "test_pace_rests.moc"
