// The follow-reading window, driven by its keys offscreen on a clock the test moves, and the
// module through the reader contract as the program loads it.
#include "modules/PacerKit/PaceScale.h"
#include "modules/PacerKit/ReadingChars.h"
#include "modules/StepPacer/StepReading.h"
#include "modules/StepPacer/StepReadingForm.h"
#include "modules/StepPacer/StepView.h"
#include "reading/ReaderService.h"
#include "tests/modules/ReaderModuleChecks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

namespace {

const QString Keyed = QStringLiteral(
    R"(<flashConfig mode="1" rate="5" extractWordCount="5" lineCount="1" fontSize="2" fontColor="clBlack" fontName="宋体" bgColor="clWhite" beepOnRefresh="0"/>)");

// A reading window on the articles. Its clock is the test's: time stands still until the test
// moves it, so every expectation is exact whatever the machine's load.
struct TReader {
    explicit TReader(const QString &config, const TArticleDTOList &articles = ThreeArticles,
                     int article = 0, int steps = 0)
        : Articles(articles), Settings(config),
          Reading(Articles, Settings, [this] { return Now; }) {
        Reading.OpenArticle(article);
        for (int i = 0; i < steps; ++i) {
            Reading.NextStep();
        }
        Window = std::make_unique<TStepReadingForm>(Reading, nullptr, nullptr);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        View = Window->findChild<TStepView *>(QStringLiteral("view"));
        QVERIFY(View != nullptr);
    }
    void Key(int key) { QTest::keyClick(Window.get(), Qt::Key(key)); }
    const TPaceStep &Step(int index) const { return Reading.Schedule().Steps.at(index); }
    qint64 TotalMs() const { return Reading.Schedule().TotalMs(); }
    // Reads the article on screen to its end, pausing for a minute halfway.
    void ReadToTheEnd() {
        Now += (TotalMs() - Window->PositionMs()) / 2;
        Key(Qt::Key_Space);
        QVERIFY(Window->IsPaused());
        Now += 60000; // a pause is no reading time
        Key(Qt::Key_Space);
        Now += TotalMs() - Window->PositionMs();
        QTRY_VERIFY(View->End().has_value());
    }

    qint64 Now = 1000;
    TArticleDTOList Articles; // the reading reads them where they are: kept here
    TFlashSettings Settings;
    TStepReading Reading;
    std::unique_ptr<TStepReadingForm> Window;
    TStepView *View = nullptr;
};

} // namespace

class TestStepReader : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void backspaceGoesToTheSentenceStart();
    void firstStepShowsAtOnceWithItsNeighboursDimmed();
    void clockStartsWhenTheWindowShows();
    void theClockSaysWhichStepShows();
    void pauseStopsTheClock();
    void articleEndPausesAndSpaceGoesOn();
    void articleEndShowsWhatWasRead_data();
    void articleEndShowsWhatWasRead();
    void keysAtAnArticleEnd_data();
    void keysAtAnArticleEnd();
    void lastArticleEndsWithTheWholeReading_data();
    void lastArticleEndsWithTheWholeReading();
    void articleButtonsOnlyWhereAnArticleIs();
    void everyButtonAtAnEndDoesSomething_data();
    void everyButtonAtAnEndDoesSomething();
    void realClockKeepsThePace();
    void settingsComeBackAsTheyCame_data();
    void settingsComeBackAsTheyCame();
    void infoOnScreen();
    void buttonsDoWhatTheKeysDo();
    void moduleThroughTheContract();
};

void TestStepReader::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("article");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("changed"); // the attribute the key changes, and its new value

    // Start: article 2, step 2, rate 5, paced and running.
    QTest::newRow("↑ faster") << int(Qt::Key_Up) << 1 << 2 << false << "rate=6";
    QTest::newRow("+ faster") << int(Qt::Key_Plus) << 1 << 2 << false << "rate=6";
    QTest::newRow("↓ slower") << int(Qt::Key_Down) << 1 << 2 << false << "rate=4";
    QTest::newRow("− slower") << int(Qt::Key_Minus) << 1 << 2 << false << "rate=4";
    QTest::newRow("← a step back") << int(Qt::Key_Left) << 1 << 1 << false << "";
    QTest::newRow("→ a step on") << int(Qt::Key_Right) << 1 << 3 << false << "";
    QTest::newRow("Home the start") << int(Qt::Key_Home) << 1 << 0 << false << "";
    QTest::newRow("PgUp the article before") << int(Qt::Key_PageUp) << 0 << 0 << false << "";
    QTest::newRow("PgDn the article after") << int(Qt::Key_PageDown) << 2 << 0 << false << "";
    QTest::newRow("Space pauses") << int(Qt::Key_Space) << 1 << 2 << true << "";
    // A new cut of the steps keeps the place read; the step number is not compared (-1).
    QTest::newRow("] a word more")
        << int(Qt::Key_BracketRight) << 1 << -1 << false << "extractWordCount=6";
    QTest::newRow("[ a word less")
        << int(Qt::Key_BracketLeft) << 1 << -1 << false << "extractWordCount=4";
    QTest::newRow("M by characters") << int(Qt::Key_M) << 1 << -1 << false << "mode=0";
}

void TestStepReader::keys() {
    QFETCH(int, key);
    QFETCH(int, article);
    QFETCH(int, step);
    QFETCH(bool, paused);
    QFETCH(QString, changed);
    TReader reader(Keyed, ThreeArticles, 1, 2);
    QCOMPARE(reader.Window->StepIndex(), 2);
    const int charsBefore = reader.Window->CharsBefore();

    reader.Key(key);

    QCOMPARE(reader.Window->ArticleIndex(), article);
    if (step >= 0) {
        QCOMPARE(reader.Window->StepIndex(), step);
    } else {
        // The step on screen still holds the character the reader was at.
        const TPaceStep &now = reader.Step(reader.Window->StepIndex());
        QVERIFY(now.CharsBefore <= charsBefore && charsBefore < now.CharsBefore + now.Chars);
    }
    QCOMPARE(reader.View->Current(), reader.Step(reader.Window->StepIndex()).Text);
    QCOMPARE(reader.Window->IsPaused(), paused);
    QCOMPARE(reader.Window->Cpm(), PaceCpm(reader.Settings.Rate()));
    // The change is in the element at once, everything else as it came.
    QCOMPARE(reader.Settings.Text(), WithAttribute(Keyed, changed));
    QVERIFY(reader.Window->isVisible());
    reader.Key(Qt::Key_Escape);
    QVERIFY(!reader.Window->isVisible());
}

void TestStepReader::backspaceGoesToTheSentenceStart() {
    // Two words a step, so a sentence spans several steps.
    TReader reader(QStringLiteral(R"(<flashConfig extractWordCount="2" beepOnRefresh="0"/>)"));
    const QList<TPaceStep> &steps = reader.Reading.Schedule().Steps;
    int inside = -1;
    for (int i = 0; i < steps.size() && inside < 0; ++i) {
        if (steps[i].SentenceStart > 0 && steps[i].SentenceStart < i - 1) {
            inside = i; // a later sentence, two steps in at least
        }
    }
    QVERIFY(inside > 0);
    for (int i = 0; i < inside; ++i) {
        reader.Key(Qt::Key_Right);
    }
    QCOMPARE(reader.Window->StepIndex(), inside);
    reader.Key(Qt::Key_Backspace);
    QCOMPARE(reader.Window->StepIndex(), steps[inside].SentenceStart);
    QCOMPARE(reader.Window->PositionMs(), steps[steps[inside].SentenceStart].StartMs);
}

void TestStepReader::firstStepShowsAtOnceWithItsNeighboursDimmed() {
    TReader reader{QString()};
    // No count-down: the first step is on screen and the clock runs from its start.
    QCOMPARE(reader.Window->StepIndex(), 0);
    QCOMPARE(reader.Window->PositionMs(), 0);
    QVERIFY(!reader.Window->IsPaused());
    QVERIFY(!reader.View->Current().isEmpty());
    QCOMPARE(reader.View->Current(), reader.Step(0).Text);
    QCOMPARE(reader.View->Previous(), QString());
    QCOMPARE(reader.View->Next(), reader.Step(1).Text);
    QCOMPARE(reader.Window->Notice(), QString());

    reader.Key(Qt::Key_Right);
    QCOMPARE(reader.View->Previous(), reader.Step(0).Text);
    QCOMPARE(reader.View->Current(), reader.Step(1).Text);
    QCOMPARE(reader.View->Next(), reader.Step(2).Text);
}

void TestStepReader::clockStartsWhenTheWindowShows() {
    TFlashSettings settings{QString()};
    qint64 now = 0;
    TStepReading reading(ThreeArticles, settings, [&now] { return now; });
    TStepReadingForm window(reading, nullptr, nullptr);
    // However long the window takes to come up, the first step's time starts on screen.
    now += 5000;
    QCOMPARE(window.PositionMs(), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.IsPaused());
    QCOMPARE(window.PositionMs(), 0);
    now += 10;
    QCOMPARE(window.PositionMs(), 10);
    QCOMPARE(window.StepIndex(), 0);
}

void TestStepReader::theClockSaysWhichStepShows() {
    TReader reader(QStringLiteral(R"(<flashConfig rate="10" beepOnRefresh="0"/>)"));
    // Just before the second step is due nothing moves; once it is due, it shows.
    reader.Now += reader.Step(1).StartMs - 1;
    QTest::qWait(300);
    QCOMPARE(reader.Window->StepIndex(), 0);
    reader.Now += 1;
    QTRY_COMPARE(reader.View->Current(), reader.Step(1).Text);
    // A long stall (a slow paint, a busy machine) is not added to the reading: the step due
    // on the clock shows next, the ones in between are passed over.
    reader.Now += reader.Step(5).StartMs - reader.Step(1).StartMs + 10;
    QTRY_COMPARE(reader.Window->StepIndex(), 5);
    QCOMPARE(reader.Window->PositionMs(), reader.Step(5).StartMs + 10);
    QCOMPARE(reader.Window->CharsBefore(), reader.Step(5).CharsBefore);
}

void TestStepReader::pauseStopsTheClock() {
    TReader reader{QString()};
    reader.Now += reader.Step(1).StartMs + 5;
    QTRY_COMPARE(reader.Window->StepIndex(), 1);
    reader.Key(Qt::Key_Space);
    QVERIFY(reader.Window->IsPaused());
    QVERIFY(reader.Window->Notice().contains(QStringLiteral("已暂停")));
    // The notice stands in the title band: the steps around the paused one stay in view.
    QCOMPARE(reader.View->Previous(), reader.Step(0).Text);
    QCOMPARE(reader.View->Current(), reader.Step(1).Text);
    QCOMPARE(reader.View->Next(), reader.Step(2).Text);
    const qint64 held = reader.Window->PositionMs();
    reader.Now += 60000;
    QTest::qWait(300);
    QCOMPARE(reader.Window->PositionMs(), held);
    QCOMPARE(reader.Window->StepIndex(), 1);
    // Paused, the reader steps by hand.
    reader.Key(Qt::Key_Right);
    QCOMPARE(reader.Window->StepIndex(), 2);
    QVERIFY(reader.Window->IsPaused());
    reader.Key(Qt::Key_Space);
    QVERIFY(!reader.Window->IsPaused());
    QCOMPARE(reader.Window->Notice(), QString());
    reader.Now += 1;
    QTest::qWait(50);
    QCOMPARE(reader.Window->PositionMs(), reader.Step(2).StartMs + 1);
}

void TestStepReader::articleEndPausesAndSpaceGoesOn() {
    TReader reader(QStringLiteral(R"(<flashConfig beepOnRefresh="0"/>)"),
                   {ThreeArticles.at(2), ThreeArticles.at(1)});
    const qint64 total = reader.Reading.Schedule().TotalMs();
    reader.Now += total;
    QTRY_VERIFY(reader.Reading.IsFinished());
    QTRY_VERIFY(reader.Window->IsPaused()); // the reading time stops with the article
    QTRY_VERIFY(reader.View->End().has_value());
    QCOMPARE(reader.View->End()->Heading(), QStringLiteral("本篇读完"));
    QVERIFY(reader.View->End()->Text().contains(
        QStringLiteral("字数 %1").arg(reader.Reading.Schedule().TotalChars())));
    QCOMPARE(reader.Window->CharsBefore(), reader.Reading.Schedule().TotalChars());

    reader.Key(Qt::Key_Space);
    QCOMPARE(reader.Window->ArticleIndex(), 1);
    QCOMPARE(reader.Window->StepIndex(), 0);
    QVERIFY(!reader.Window->IsPaused());
    reader.Now += reader.Reading.Schedule().TotalMs();
    QTRY_VERIFY(reader.View->End().has_value());
    QCOMPARE(reader.View->End()->Heading(), QStringLiteral("全部读完"));
    // At the end of the list Space does nothing more; Home reads the article again.
    reader.Key(Qt::Key_Space);
    QCOMPARE(reader.Window->ArticleIndex(), 1);
    reader.Key(Qt::Key_Home);
    QCOMPARE(reader.Window->StepIndex(), 0);
    QVERIFY(!reader.Window->IsPaused());
}

void TestStepReader::articleEndShowsWhatWasRead_data() {
    AddArticleEndResultRows();
}

void TestStepReader::articleEndShowsWhatWasRead() {
    QFETCH(int, count);
    QFETCH(int, article);
    QFETCH(QString, heading);
    QFETCH(QString, keys);
    TReader reader(QStringLiteral(R"(<flashConfig rate="20" beepOnRefresh="0"/>)"),
                   ArticlesOf(count), article);
    const qint64 totalMs = reader.TotalMs();
    reader.ReadToTheEnd();

    // The reading stops at the end: the clock and the reading time stand still.
    QVERIFY(reader.Window->IsPaused());
    const qint64 spent = reader.Reading.ReadingMs();
    reader.Now += 5000;
    QTest::qWait(300);
    QCOMPARE(reader.Reading.ReadingMs(), spent);
    QCOMPARE(reader.Window->ArticleIndex(), article);
    const TArticleEnd &end = *reader.View->End();
    // 字数 as the library counts the article, 用时 without the minute's pause, and the pace
    // reached: the set pace, since the reading kept it.
    const int chars = CountReadingChars(reader.Articles.at(article).Lines.join(u'\n'));
    QCOMPARE(end.Read.Chars, chars);
    QCOMPARE(end.Read.ReadingMs, totalMs);
    QCOMPARE(end.Read.Cpm(), std::llround(chars * 60000.0 / double(totalMs)));
    QVERIFY(qAbs(end.Read.Cpm() - reader.Window->Cpm()) <= 1); // the time rounded to a ms
    QCOMPARE(end.Heading(), heading);
    QCOMPARE(end.KeysLine(), keys);
    // The field shows the result alone: no step, no notice beside it.
    QCOMPARE(reader.View->Current(), QString());
    QCOMPARE(reader.Window->Notice(), QString());
    QVERIFY(!OfferedButtons(reader.Window.get()).contains(QStringLiteral("继续")));
    QVERIFY(!OfferedButtons(reader.Window.get()).contains(QStringLiteral("暂停")));
}

void TestStepReader::keysAtAnArticleEnd_data() {
    AddArticleEndKeyRows();
}

void TestStepReader::keysAtAnArticleEnd() {
    QFETCH(int, count);
    QFETCH(int, article);
    QFETCH(int, key);
    QFETCH(int, after);
    QFETCH(int, step);
    QFETCH(bool, ended);
    QFETCH(bool, paused);
    TReader reader(QStringLiteral(R"(<flashConfig rate="20" beepOnRefresh="0"/>)"),
                   ArticlesOf(count), article);
    reader.ReadToTheEnd();

    reader.Key(key);

    QCOMPARE(reader.Window->ArticleIndex(), after);
    const int last = static_cast<int>(reader.Reading.Schedule().Steps.size()) - 1;
    QCOMPARE(reader.Window->StepIndex(), step < 0 ? last : step);
    QCOMPARE(reader.View->End().has_value(), ended);
    QCOMPARE(reader.Window->IsPaused(), paused);
    if (!ended) {
        QCOMPARE(reader.View->Current(), reader.Step(reader.Window->StepIndex()).Text);
    }
    if (!paused) {
        // Reading on: the clock runs from the step shown.
        const qint64 at = reader.Window->PositionMs();
        reader.Now += 10;
        QCOMPARE(reader.Window->PositionMs(), at + 10);
    }
}

void TestStepReader::lastArticleEndsWithTheWholeReading_data() {
    AddWholeReadingRows();
}

void TestStepReader::lastArticleEndsWithTheWholeReading() {
    QFETCH(bool, skipSecond);
    QFETCH(QString, articles);
    TReader reader(QStringLiteral(R"(<flashConfig rate="20" beepOnRefresh="0"/>)"));
    int chars = 0;
    qint64 ms = 0;
    for (int i = 0; i < 3; ++i) {
        if (i == 1 && skipSecond) {
            reader.Now += reader.TotalMs() / 2;
            reader.Key(Qt::Key_PageDown); // its time and characters are not in the summary
            continue;
        }
        ms += reader.TotalMs();
        reader.ReadToTheEnd();
        chars += reader.View->End()->Read.Chars;
        QCOMPARE(reader.View->End()->WholeLine().isEmpty(), i < 2);
        reader.Key(Qt::Key_Space);
    }
    QCOMPARE(reader.Window->ArticleIndex(), 2);
    const TArticleEnd &end = *reader.View->End();
    QCOMPARE(end.Heading(), QStringLiteral("全部读完"));
    QCOMPARE(end.Whole.Chars, chars);
    QCOMPARE(end.Whole.ReadingMs, ms);
    QCOMPARE(end.WholeLine(), articles + QStringLiteral("字数 %1　用时 %2　速度 %3 字/分钟")
                                             .arg(chars)
                                             .arg(ReadingClockText(ms))
                                             .arg(std::llround(chars * 60000.0 / double(ms))));
}

void TestStepReader::articleButtonsOnlyWhereAnArticleIs() {
    TReader one(Keyed, ArticlesOf(1));
    TReader three(Keyed);
    CheckArticleButtons(one.Window.get(), three.Window.get());
}

void TestStepReader::everyButtonAtAnEndDoesSomething_data() {
    AddArticleEndButtonRows();
}

void TestStepReader::everyButtonAtAnEndDoesSomething() {
    QFETCH(int, count);
    QFETCH(int, article);
    // Settings inside their ranges, so every button has room to change them.
    const QString config =
        QStringLiteral(R"(<flashConfig rate="20" lineCount="2" beepOnRefresh="0"/>)");
    QStringList captions;
    {
        TReader reader(config, ArticlesOf(count), article);
        reader.ReadToTheEnd();
        captions = OfferedButtons(reader.Window.get());
    }
    QVERIFY(!captions.isEmpty());
    for (const QString &caption : captions) {
        TReader reader(config, ArticlesOf(count), article);
        reader.ReadToTheEnd();
        const auto state = [&reader] {
            return QStringList{QString::number(reader.Window->ArticleIndex()),
                               QString::number(reader.Window->StepIndex()),
                               QString::number(reader.View->End().has_value()),
                               QString::number(reader.Window->IsPaused()),
                               QString::number(reader.Window->isVisible()),
                               QString::number(int(reader.Window->windowState())),
                               reader.Settings.Text()};
        };
        const QStringList before = state();
        ClickButton(reader.Window.get(), caption);
        QTest::qWait(20);
        QVERIFY2(state() != before, qPrintable(caption + QStringLiteral(" does nothing")));
    }
}

void TestStepReader::realClockKeepsThePace() {
    // The module's own monotonic clock at the top pace over a short poem: about half a second.
    TFlashSettings settings(QStringLiteral(R"(<flashConfig rate="48" beepOnRefresh="0"/>)"));
    const TArticleDTOList poem{ThreeArticles.at(2)};
    TStepReading reading(poem, settings);
    const qint64 articleMs = reading.Schedule().TotalMs();
    QCOMPARE(articleMs, std::llround(reading.Schedule().TotalChars() * 60000.0 / PaceCpm(48)));
    QElapsedTimer clock;
    clock.start();
    TStepReadingForm window(reading, nullptr, nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(reading.IsFinished(), 10000);
    const qint64 took = clock.elapsed();
    // Never faster than the pace, and not much slower.
    QVERIFY2(took >= articleMs, qPrintable(QString::number(took)));
    QVERIFY2(took < articleMs + 2000, qPrintable(QString::number(took)));
    QVERIFY(window.MaxLateMs() < 1000);
}

void TestStepReader::settingsComeBackAsTheyCame_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("afterUp");
    const QString defaults = TFlashSettings::DefaultText;
    const QString defaultsUp = QString(defaults).replace("rate=\"0\"", "rate=\"1\"");
    QTest::newRow("untouched defaults") << defaults << defaultsUp;
    QTest::newRow("empty: the defaults") << "" << defaultsUp;
    QTest::newRow("broken: the defaults") << "<flashConfig rate=\"3\"" << defaultsUp;
    QTest::newRow("another element: the defaults") << "<blockConfig rate=\"3\"/>" << defaultsUp;
    QTest::newRow("unknown attributes and both colour forms kept, in order")
        << R"(<flashConfig extra="甲" rate="7" fontColor="$000000FF" bgColor="clWhite" zz="1"/>)"
        << R"(<flashConfig extra="甲" rate="8" fontColor="$000000FF" bgColor="clWhite" zz="1"/>)";
}

void TestStepReader::settingsComeBackAsTheyCame() {
    QFETCH(QString, config);
    QFETCH(QString, afterUp);
    TReader reader(config);
    QVERIFY(reader.Window->isVisible()); // a bad text never stops the reading
    QVERIFY(!reader.View->Current().isEmpty());
    if (config.startsWith(QLatin1String("<flashConfig extra"))) {
        QCOMPARE(reader.Settings.Text(), config); // nothing changed: the very text
        QCOMPARE(reader.Settings.FontColor(), QColor(255, 0, 0));
    }
    reader.Key(Qt::Key_Up);
    QCOMPARE(reader.Settings.Text(), afterUp);
}

void TestStepReader::infoOnScreen() {
    TReader reader(QStringLiteral(R"(<flashConfig rate="6"/>)"));
    reader.Key(Qt::Key_PageDown);
    reader.Key(Qt::Key_Right);
    const QString info = reader.Window->InfoText();
    const int total = reader.Reading.Schedule().TotalChars();
    for (const QString &part :
         {QStringLiteral("将进酒"), QStringLiteral("李白"), QStringLiteral("第2篇/共3篇"),
          QStringLiteral("速度 %1 字/分钟").arg(PaceCpm(6)), QStringLiteral("用时 00:0"),
          QStringLiteral("%1/%2 字").arg(reader.Step(1).CharsBefore).arg(total),
          QStringLiteral("每步 5 词")}) {
        QVERIFY2(info.contains(part), qPrintable(info + QStringLiteral(" lacks ") + part));
    }
    reader.Key(Qt::Key_Up);
    QVERIFY(reader.Window->InfoText().contains(QStringLiteral("速度 %1 字/分钟").arg(PaceCpm(7))));
}

void TestStepReader::buttonsDoWhatTheKeysDo() {
    TReader reader(Keyed);
    const auto click = [&reader](const QString &caption) {
        ClickButton(reader.Window.get(), caption);
    };
    click(QStringLiteral("快 +"));
    QCOMPARE(reader.Settings.Rate(), 6);
    click(QStringLiteral("慢 −"));
    click(QStringLiteral("慢 −"));
    QCOMPARE(reader.Settings.Rate(), 4);
    click(QStringLiteral("下一步 ▶"));
    QCOMPARE(reader.Window->StepIndex(), 1);
    click(QStringLiteral("暂停"));
    QVERIFY(reader.Window->IsPaused());
    click(QStringLiteral("继续"));
    QVERIFY(!reader.Window->IsPaused());
    click(QStringLiteral("◀ 上一步"));
    QCOMPARE(reader.Window->StepIndex(), 0);
    click(QStringLiteral("按词"));
    QCOMPARE(reader.Settings.Mode(), TFlashSettings::ByCharacters);
    CheckFullScreenThenEnd(reader.Window.get());
}

void TestStepReader::moduleThroughTheContract() {
    CheckModuleThroughTheContract({QStringLiteral("StepPacer"), "IStepPacerService",
                                   "ILinePacerService", TFlashSettings::DefaultText,
                                   QStringLiteral("StepReadingForm")},
                                  ThreeArticles);
}

QTEST_MAIN(TestStepReader)
#include "test_step_reader.moc"
