// What both reading windows tell the host's reading log: one record a visit of an article,
// its characters, its active time on a clock the test moves, where it stopped; and where an
// article read for the first time begins.
#include "modules/LinePacer/LineReaderWindow.h"
#include "modules/PacerKit/ArticleParagraphs.h"
#include "modules/PacerKit/ReadingChars.h"
#include "modules/StepPacer/StepReading.h"
#include "modules/StepPacer/StepReadingForm.h"
#include "modules/StepPacer/StepView.h"
#include "reading/ReadingLog.h"
#include "tests/modules/ReaderModuleChecks.h"

#include <QApplication>
#include <QtTest>

#include <memory>

enum class TMethod { Line, Follow };
Q_DECLARE_METATYPE(TMethod)

namespace {

// bash(1) of manpages-zh as man sets it at 72 columns: hard-wrapped lines, indents, options
// continued under their hanging indent.
const QStringList ManualLines{
    QStringLiteral("描述(DESCRIPTION)"),
    QStringLiteral("       Bash 是一个与 sh 兼容的命令解释程序，可以执行从标准输入或者文件"),
    QStringLiteral("       中读取的命令。  Bash 也整合了 Korn 和 C Shell (ksh 和 csh) 中的"),
    QStringLiteral("       优秀特性。"),
    QStringLiteral(""),
    QStringLiteral("选项(OPTIONS)"),
    QStringLiteral("       除了在 set 内建命令的文档中讲述的单字符选项 (option) 之外，bash"),
    QStringLiteral("       在启动时还解释下列选项。"),
    QStringLiteral(""),
    QStringLiteral("       -c string 如果有   -c  选项，那么命令将从  string  中读取。如果"),
    QStringLiteral("                 string  后面有参数   (argument)，它们将用于给位置参数"),
    QStringLiteral("                 (positional parameter，以 $0 起始) 赋值。"),
    QStringLiteral("       -i        如果有 -i 选项，shell 将交互地执行 ( interactive )。"),
    QStringLiteral("       -l        选项使得 bash 以类似登录 shell (login shell) 的方式启"),
    QStringLiteral("                 动 (参见下面的 启动(INVOCATION) 章节)。"),
    QStringLiteral("       -r        如果有 -r 选项，shell 成为受限的 ( restricted ) (参见"),
    QStringLiteral("                 下面的 受限的shell(RESTRICTED SHELL) 章节)。"),
    QStringLiteral("       -s        如果有   -s  选项，或者如果选项处理完以后，没有参数剩"),
    QStringLiteral("                 余，那么命令将从标准输入读取。 这个选项允许在启动一个"),
    QStringLiteral("                 交互 shell 时可以设置位置参数。")};

TArticleDTOList Manual() {
    return {Article("bash", "GNU", ManualLines)};
}

// The host's side of the log: start offsets by article, and every record in order.
class TRecordingLog final : public IReadingLog {
public:
    QHash<int, int> Starts;
    QList<TArticleReading> Records;
    int StartOffset(int article) const override { return Starts.value(article, 0); }
    void ArticleRead(const TArticleReading &reading) override { Records.append(reading); }
};

// A reading window of either method on the test's clock (time stands still until the test
// moves it) with a log.
class TReading {
public:
    TReading(TMethod method, TArticleDTOList articles, QHash<int, int> starts = {})
        : Articles(std::move(articles)),
          LineSettings(QStringLiteral(R"(<blockConfig rate="10" beepOnRefresh="0"/>)")),
          FlashSettings(QStringLiteral(R"(<flashConfig rate="10" beepOnRefresh="0"/>)")) {
        Log.Starts = std::move(starts);
        const auto now = [this] {
            return Now;
        };
        if (method == TMethod::Line) {
            Line = std::make_unique<TLineReaderWindow>(Articles, LineSettings, nullptr, now, &Log);
            Line->resize(900, 600);
            Window = Line.get();
        } else {
            Step = std::make_unique<TStepReading>(Articles, FlashSettings, now, &Log);
            Step->OpenArticle(0); // as the module opens the first article
            Form = std::make_unique<TStepReadingForm>(*Step, nullptr, nullptr);
            View = Form->findChild<TStepView *>(QStringLiteral("view"));
            Window = Form.get();
        }
    }
    void Show() {
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window));
    }
    void Key(int key) { QTest::keyClick(Window, Qt::Key(key)); }
    const TPaceSchedule &Schedule() const {
        return Line ? Line->Schedule().Pace : Step->Schedule();
    }
    qint64 PositionMs() const { return Line ? Line->PositionMs() : Step->PositionMs(); }
    int ArticleIndex() const { return Line ? Line->ArticleIndex() : Step->ArticleIndex(); }
    // The step the clock says is due (or, before the window shows, the one in place).
    int StepDue() const { return Line ? Line->StepIndex() : Step->StepIndex(); }
    bool AtEnd() const { return Line ? Line->IsFinished() : View->End().has_value(); }
    // Moves the clock and waits until the window shows what it says.
    void Advance(qint64 ms) {
        Now += ms;
        const TPaceSchedule &schedule = Schedule();
        if (PositionMs() >= schedule.TotalMs() && !schedule.IsEmpty()) {
            QTRY_VERIFY(AtEnd());
        } else if (Line) {
            QTRY_COMPARE(Line->StepIndex(), schedule.StepAt(PositionMs()));
        } else if (!schedule.IsEmpty()) {
            QTRY_COMPARE(View->Current(), schedule.Steps.at(Step->StepIndex()).Text);
        }
    }
    // Reads on to the article's end.
    void ReadToTheEnd() { Advance(Schedule().TotalMs() - PositionMs()); }

    qint64 Now = 1000;
    TRecordingLog Log;
    TArticleDTOList Articles;
    TBlockSettings LineSettings;
    TFlashSettings FlashSettings;
    std::unique_ptr<TLineReaderWindow> Line;
    std::unique_ptr<TStepReading> Step;
    std::unique_ptr<TStepReadingForm> Form;
    TStepView *View = nullptr;
    QWidget *Window = nullptr;
};

// The article's characters as the library counts them.
int LibraryCount(const TArticleDTO &article) {
    return CountReadingChars(article.Lines.join(u'\n'));
}

void AddMethodRows() {
    QTest::addColumn<TMethod>("method");
    QTest::newRow("line reading") << TMethod::Line;
    QTest::newRow("follow reading") << TMethod::Follow;
}

} // namespace

class TestReadingLog : public QObject {
    Q_OBJECT

private slots:
    void fullReading_data() { AddMethodRows(); }
    void fullReading();
    void pausedTwiceAndClosedMidArticle_data() { AddMethodRows(); }
    void pausedTwiceAndClosedMidArticle();
    void startOffsetHonoured_data();
    void startOffsetHonoured();
    void nextArticleEndsTheVisit_data() { AddMethodRows(); }
    void nextArticleEndsTheVisit();
    void nothingShownNothingRecorded_data();
    void nothingShownNothingRecorded();
    void backFromTheEndIsNoNewVisit_data();
    void backFromTheEndIsNoNewVisit();
    void modulesOfferTheLog_data();
    void modulesOfferTheLog();
};

// Read to the end with a pause of a minute: one record, the whole article, the clock's time
// less the pause.
void TestReadingLog::fullReading() {
    QFETCH(TMethod, method);
    TReading reading(method, Manual());
    reading.Show();
    const qint64 total = reading.Schedule().TotalMs();
    reading.Advance(total / 3);
    reading.Key(Qt::Key_Space);
    reading.Now += 60000; // paused: no reading time
    reading.Key(Qt::Key_Space);
    reading.ReadToTheEnd();
    QCOMPARE(reading.Log.Records.size(), 1);
    reading.Key(Qt::Key_Escape); // closing at the result adds nothing
    QCOMPARE(reading.Log.Records.size(), 1);

    const TArticleReading &record = reading.Log.Records.front();
    QCOMPARE(record.Article, 0);
    QVERIFY(record.ReadToEnd);
    QCOMPARE(record.Characters, LibraryCount(reading.Articles.front()));
    QCOMPARE(record.ActiveMilliseconds, total);
    QCOMPARE(record.StopOffset, JoinedLength(ManualLines));
    QCOMPARE(record.PaceSet, reading.Schedule().Cpm());
    QVERIFY(qAbs(record.Started.secsTo(QDateTime::currentDateTime())) < 60);
}

// Two pauses, then the window closed mid-article: the time excludes the pauses, the characters
// run to the step on screen, the stop is where the next step begins.
void TestReadingLog::pausedTwiceAndClosedMidArticle() {
    QFETCH(TMethod, method);
    TReading reading(method, Manual());
    reading.Show();
    const qint64 total = reading.Schedule().TotalMs();
    const QList<qint64> runs{total / 5, total / 4, total / 10};
    const QList<qint64> pauses{30000, 45000};
    for (int i = 0; i < runs.size(); ++i) {
        reading.Advance(runs[i]);
        if (i < pauses.size()) {
            reading.Key(Qt::Key_Space);
            reading.Now += pauses[i];
            reading.Key(Qt::Key_Space);
        }
    }
    const TPaceSchedule &schedule = reading.Schedule();
    const int step = reading.StepDue();
    QVERIFY(step > 0 && step + 1 < schedule.Steps.size());
    reading.Key(Qt::Key_Escape);
    QVERIFY(!reading.Window->isVisible());

    QCOMPARE(reading.Log.Records.size(), 1);
    const TArticleReading &record = reading.Log.Records.front();
    QVERIFY(!record.ReadToEnd);
    QCOMPARE(record.ActiveMilliseconds, runs[0] + runs[1] + runs[2]);
    QCOMPARE(record.Characters, schedule.Steps[step].CharsBefore + schedule.Steps[step].Chars);
    QCOMPARE(record.StopOffset, schedule.Steps[step + 1].Offset);
    // The stored text from there on is what the next step shows.
    const QString stored = ManualLines.join(u'\n');
    QCOMPARE(stored.mid(record.StopOffset, 1), schedule.Steps[step + 1].Text.left(1));
}

void TestReadingLog::startOffsetHonoured_data() {
    QTest::addColumn<TMethod>("method");
    QTest::addColumn<QString>("at");     // the text the start offset points into
    QTest::addColumn<int>("into");       // characters into that text
    QTest::addColumn<bool>("fromStart"); // the offset reads as the article's start
    const QString stored = ManualLines.join(u'\n');
    for (const auto &[method, name] :
         {std::pair{TMethod::Line, "line"}, std::pair{TMethod::Follow, "follow"}}) {
        // Inside a step of the paragraph under 选项, at a line's first character, inside the
        // continued option text.
        QTest::addRow("%s: inside a sentence", name)
            << method << "内建命令的文档中讲述" << 3 << false;
        QTest::addRow("%s: a stored line's start", name) << method << "中读取的命令" << 0 << false;
        QTest::addRow("%s: under a hanging indent", name) << method << "余，那么命令" << 1 << false;
        QTest::addRow("%s: past the text", name) << method << QString() << 10 << true;
    }
}

// The first step shown holds the start offset's character; the characters count from there.
void TestReadingLog::startOffsetHonoured() {
    QFETCH(TMethod, method);
    QFETCH(QString, at);
    QFETCH(int, into);
    QFETCH(bool, fromStart);
    const QString stored = ManualLines.join(u'\n');
    const int offset = at.isEmpty() ? static_cast<int>(stored.size()) + into
                                    : static_cast<int>(stored.indexOf(at)) + into;
    QVERIFY(offset >= 0);
    TReading reading(method, Manual(), {{0, offset}});
    reading.Show();
    const TPaceSchedule &schedule = reading.Schedule();
    const int first = reading.StepDue();
    if (fromStart) {
        QCOMPARE(first, 0);
    } else {
        QVERIFY(first > 0);
        QVERIFY(schedule.Steps[first].Offset <= offset);
        QVERIFY(offset < schedule.Steps[first + 1].Offset);
    }
    reading.ReadToTheEnd();
    reading.Key(Qt::Key_Escape);
    QCOMPARE(reading.Log.Records.size(), 1);
    const TArticleReading &record = reading.Log.Records.front();
    QVERIFY(record.ReadToEnd);
    QCOMPARE(record.Characters, schedule.TotalChars() - schedule.Steps[first].CharsBefore);
    QCOMPARE(record.ActiveMilliseconds, schedule.TotalMs() - schedule.Steps[first].StartMs);
}

// PgDn ends the first article's visit and begins the second's: two records, by place. A start
// offset counts the first time only: back at the first article, its reading begins at its
// start.
void TestReadingLog::nextArticleEndsTheVisit() {
    QFETCH(TMethod, method);
    TArticleDTOList articles = Manual();
    articles.append(ThreeArticles.front());
    const int offset = static_cast<int>(ManualLines.join(u'\n').indexOf(QStringLiteral("选项(")));
    TReading reading(method, articles, {{0, offset}});
    reading.Show();
    const int first = reading.StepDue();
    QVERIFY(first > 0);
    reading.Advance(4000);
    const TPaceStep shown = reading.Schedule().Steps[reading.StepDue()];
    reading.Key(Qt::Key_PageDown);
    QCOMPARE(reading.ArticleIndex(), 1);
    QCOMPARE(reading.Log.Records.size(), 1);
    reading.Advance(3000);
    reading.Key(Qt::Key_PageUp);
    QCOMPARE(reading.ArticleIndex(), 0);
    QCOMPARE(reading.StepDue(), 0); // no start offset the second time
    QCOMPARE(reading.Log.Records.size(), 2);
    reading.Advance(2000);
    reading.Key(Qt::Key_Escape);

    const QList<TArticleReading> &records = reading.Log.Records;
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].Article, 0);
    QCOMPARE(records[0].ActiveMilliseconds, 4000);
    QCOMPARE(records[0].Characters,
             shown.CharsBefore + shown.Chars - reading.Schedule().Steps[first].CharsBefore);
    QCOMPARE(records[1].Article, 1);
    QCOMPARE(records[1].ActiveMilliseconds, 3000);
    QVERIFY(!records[1].ReadToEnd);
    QCOMPARE(records[2].Article, 0);
    QCOMPARE(records[2].ActiveMilliseconds, 2000);
    QVERIFY(records[0].Started <= records[1].Started && records[1].Started <= records[2].Started);
}

void TestReadingLog::nothingShownNothingRecorded_data() {
    QTest::addColumn<TMethod>("method");
    QTest::addColumn<bool>("shown"); // the window came on screen
    QTest::addColumn<bool>("blank"); // the article has no text to read
    for (const auto &[method, name] :
         {std::pair{TMethod::Line, "line"}, std::pair{TMethod::Follow, "follow"}}) {
        QTest::addRow("%s: closed before it showed", name) << method << false << false;
        QTest::addRow("%s: an article without text", name) << method << true << true;
    }
}

// A reading with nothing shown leaves no record.
void TestReadingLog::nothingShownNothingRecorded() {
    QFETCH(TMethod, method);
    QFETCH(bool, shown);
    QFETCH(bool, blank);
    TReading reading(method,
                     blank ? TArticleDTOList{Article("空", "", {QString(), QStringLiteral("  ")})}
                           : Manual());
    if (shown) {
        reading.Show();
        reading.Now += 5000;
        QTest::qWait(50);
    }
    reading.Window->close();
    QVERIFY(!reading.Window->isVisible());
    QVERIFY(reading.Log.Records.isEmpty());
}

void TestReadingLog::backFromTheEndIsNoNewVisit_data() {
    QTest::addColumn<TMethod>("method");
    QTest::addColumn<bool>("again"); // Home and Space: the article read again from its start
    for (const auto &[method, name] :
         {std::pair{TMethod::Line, "line"}, std::pair{TMethod::Follow, "follow"}}) {
        QTest::addRow("%s: back to the last step", name) << method << false;
        QTest::addRow("%s: back, then read again", name) << method << true;
    }
}

// Back from an article's result to its last step and closed: nothing new was read, so the one
// record stands. Read again from its start, the article has a visit of its own.
void TestReadingLog::backFromTheEndIsNoNewVisit() {
    QFETCH(TMethod, method);
    QFETCH(bool, again);
    TReading reading(method, {ThreeArticles.front()});
    reading.Show();
    reading.ReadToTheEnd();
    reading.Key(Qt::Key_Left);
    QVERIFY(!reading.AtEnd());
    reading.Now += 2000;
    if (again) {
        reading.Key(Qt::Key_Home);
        reading.Key(Qt::Key_Space);
        reading.Advance(1500);
    }
    reading.Key(Qt::Key_Escape);
    QCOMPARE(reading.Log.Records.size(), again ? 2 : 1);
    QVERIFY(reading.Log.Records[0].ReadToEnd);
    if (again) {
        const TArticleReading &second = reading.Log.Records[1];
        QVERIFY(!second.ReadToEnd);
        QCOMPARE(second.ActiveMilliseconds, 1500);
        const TPaceStep &shown = reading.Schedule().Steps[reading.StepDue()];
        QCOMPARE(second.Characters, shown.CharsBefore + shown.Chars);
    }
}

void TestReadingLog::modulesOfferTheLog_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("config");
    QTest::newRow("line reading") << "LinePacer" << QString(R"(<blockConfig beepOnRefresh="0"/>)");
    QTest::newRow("follow reading")
        << "StepPacer" << QString(R"(<flashConfig beepOnRefresh="0"/>)");
}

// Each module, loaded as the program loads it, takes the log for one reading: a reading
// closed after a moment leaves its record, and the next reading without a new attach none.
void TestReadingLog::modulesOfferTheLog() {
    QFETCH(QString, module);
    QFETCH(QString, config);
    QLibrary library(qEnvironmentVariable("MX_DIST_DIR") + u'/' + module);
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto attach =
        reinterpret_cast<TAttachReadingLog>(library.resolve(ReadingLogEntryPointName));
    const auto getInstance =
        reinterpret_cast<TGetReaderInstance>(library.resolve(ReaderEntryPointName));
    QVERIFY(attach != nullptr && getInstance != nullptr);
    TRecordingLog log;
    const auto readForAMoment = [&] {
        IReaderService *service = getInstance(qApp, QGuiApplication::primaryScreen());
        QTimer::singleShot(400, [] {
            if (QWidget *window = QApplication::activeModalWidget()) {
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        service->RunReading(Manual(), config, 1, 1);
        QCOMPARE(service->Release(), 0);
    };
    attach(&log);
    readForAMoment();
    QCOMPARE(log.Records.size(), 1);
    QCOMPARE(log.Records.front().Article, 0);
    QVERIFY(log.Records.front().Characters > 0);
    QVERIFY(log.Records.front().ActiveMilliseconds > 0);
    readForAMoment(); // the log was for the reading before only
    QCOMPARE(log.Records.size(), 1);
    QVERIFY(library.unload());
}

QTEST_MAIN(TestReadingLog)
#include "test_reading_log.moc"
