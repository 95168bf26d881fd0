// mxtool pace: the modules' own schedule of a text file, on the command line.
#include "modules/PacerKit/FollowSchedule.h"
#include "modules/PacerKit/WordCutter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one tool run. ExitCode stays -1 when the tool does not finish within a minute, and
// then Lines and Error stay empty.
struct TRun {
    int ExitCode = -1;
    QStringList Lines;
    QString Error;
};

// Runs the tool with "pace" put before the given arguments and collects stdout as lines and stderr
// as one string.
TRun Pace(const QStringList &args) {
    QProcess tool;
    tool.start(QStringLiteral(MX_TOOL_PATH), QStringList{QStringLiteral("pace")} + args);
    TRun run;
    if (!tool.waitForFinished(60000)) {
        return run;
    }
    run.ExitCode = tool.exitCode();
    // Empty parts are skipped, so the poem file's trailing newline or a final newline leaves no
    // blank entry, and Lines.last() is the summary line.
    run.Lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.Error = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// A title line, then two verse lines; the first verse line begins with two full-width spaces.
const QStringList Poem{QStringLiteral("静夜思"), QStringLiteral("　　床前明月光，疑是地上霜。"),
                       QStringLiteral("举头望明月，低头思故乡。")};

} // namespace

class TestPaceCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTheModulesSchedule_data();
    void printsTheModulesSchedule();
    void refusesWhatItCannotUse_data();
    void refusesWhatItCannotUse();

private:
    QTemporaryDir FFolder;
    QString FPoemFile;
};

void TestPaceCommand::initTestCase() {
    QVERIFY(FFolder.isValid());
    FPoemFile = FFolder.filePath(QStringLiteral("静夜思.txt"));
    QFile file(FPoemFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Lines are joined with newlines and end with one, as a text file would.
    file.write((Poem.join(u'\n') + u'\n').toUtf8());
}

void TestPaceCommand::printsTheModulesSchedule_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("chars"); // counted as the library counts them, the indent too
    // 600 cpm for 29 characters gives 29 * 60000 / 600 = 2900 ms in all.
    QTest::newRow("follow, 600") << QStringList{"--method", "follow", "--cpm", "600"} << 29;
    // A pace that does not divide evenly: 1740000 / 3053 is about 569.93, rounded to 570 ms, so
    // the summary reports 1740000 / 570 = 3052.6 against the asked 3053.
    QTest::newRow("follow by characters, 3053")
        << QStringList{"--method", "follow", "--cpm", "3053", "--words", "2", "--by-chars"} << 29;
    // 300 cpm gives 29 * 60000 / 300 = 5800 ms.
    QTest::newRow("line, 300, 8 characters a line")
        << QStringList{"--method", "line", "--cpm", "300", "--width", "8"} << 29;
}

void TestPaceCommand::printsTheModulesSchedule() {
    QFETCH(QStringList, options);
    QFETCH(int, chars);
    const TRun run = Pace(QStringList{FPoemFile} + options);
    QCOMPARE(run.ExitCode, 0);
    // At least one step line plus the summary line.
    QVERIFY(run.Lines.size() >= 2);
    // One step a line: start, duration, text; the starts are the running sums.
    qint64 sum = 0;
    QString text;
    // Every line but the last is a step; the last is the summary.
    for (const QString &line : run.Lines.mid(0, run.Lines.size() - 1)) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        // Each start must equal the sum of the durations before it, so steps leave no gaps and do
        // not overlap.
        QCOMPARE(fields[0].toLongLong(), sum);
        sum += fields[1].toLongLong();
        text += fields[2];
    }
    // " / " separators and full-width spaces are removed before comparing, so only the poem's own
    // characters, title included, must come back in order.
    QCOMPARE(text.remove(QStringLiteral(" / ")).remove(QStringLiteral("　")),
             QStringLiteral("静夜思床前明月光，疑是地上霜。"
                            "举头望明月，低头思故乡。"));
    // The pace is the value that follows "--cpm" in the row's options.
    const int cpm = options.at(options.indexOf(QStringLiteral("--cpm")) + 1).toInt();
    const qint64 total = std::llround(chars * 60000.0 / cpm);
    QCOMPARE(sum, total);
    QCOMPARE(run.Lines.last(), QStringLiteral("total %1 ms for %2 characters in %3 steps: %4 "
                                              "字/分钟 (asked %5)")
                                   .arg(total)
                                   .arg(chars)
                                   .arg(run.Lines.size() - 1)
                                   .arg(chars * 60000.0 / total, 0, 'f', 1)
                                   .arg(cpm));
    // Only plain follow reading matches BuildFollowSchedule with default options; --words and
    // --by-chars change how steps are cut.
    if (options.contains(QStringLiteral("follow")) && !options.contains("--by-chars")) {
        // The very steps of the follow-reading module.
        const TWordCutter cutter;
        const TPaceSchedule schedule = BuildFollowSchedule(Poem, TFollowOptions{}, cutter, cpm);
        QCOMPARE(schedule.Steps.size(), run.Lines.size() - 1);
        for (qsizetype i = 0; i < schedule.Steps.size(); ++i) {
            // section from field 2 on keeps the whole text, even if it held a tab.
            QCOMPARE(run.Lines[i].section(u'\t', 2), schedule.Steps[i].Text);
        }
    }
}

void TestPaceCommand::refusesWhatItCannotUse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Usage errors exit with 2 and name the offending option or value on stderr.
    QTest::newRow("no pace") << QStringList{"FILE", "--method", "line"} << 2 << "--cpm";
    QTest::newRow("pace not a number")
        << QStringList{"FILE", "--method", "line", "--cpm", "fast"} << 2 << "fast";
    QTest::newRow("unknown method")
        << QStringList{"FILE", "--method", "flash", "--cpm", "300"} << 2 << "--method";
    QTest::newRow("unknown option")
        << QStringList{"FILE", "--method", "line", "--cpm", "300", "--speed", "3"} << 2
        << "--speed";
    // An unreadable file exits with 1 and names the path.
    QTest::newRow("missing file") << QStringList{"/nonexistent/x.txt", "--method", "line", "--cpm",
                                                 "300"}
                                  << 1 << "/nonexistent/x.txt";
}

void TestPaceCommand::refusesWhatItCannotUse() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // The placeholder FILE becomes the real poem path, so only the listed fault is tested.
    args.replaceInStrings(QStringLiteral("FILE"), FPoemFile);
    const TRun run = Pace(args);
    QCOMPARE(run.ExitCode, exitCode);
    // A refused run prints no steps on stdout.
    QVERIFY(run.Lines.isEmpty());
    QVERIFY2(run.Error.contains(message), qPrintable(run.Error));
}

QTEST_MAIN(TestPaceCommand)
#include "test_pace_command.moc"
