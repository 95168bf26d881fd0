// The line-reading window, driven by its keys offscreen, and the module through the reader
// contract as the program loads it.
#include "modules/LinePacer/LinePage.h"
#include "modules/LinePacer/LineReaderWindow.h"
#include "modules/PacerKit/PaceScale.h"
#include "modules/PacerKit/ReadingChars.h"
#include "reading/ReaderService.h"
#include "tests/modules/ReaderModuleChecks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

// A window on the articles, shown offscreen at a fixed size.
struct TReader {
    explicit TReader(const QString &config, const TArticleDTOList &articles = ThreeArticles)
        : Settings(config), Window(std::make_unique<TLineReaderWindow>(articles, Settings)) {
        Window->resize(900, 600);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    }
    void Key(int key) { QTest::keyClick(Window.get(), Qt::Key(key)); }

    TBlockSettings Settings;
    std::unique_ptr<TLineReaderWindow> Window;
};

// A window whose clocks are the test's: time stands still until the test moves it, so the
// figures of a reading are exact whatever the machine's load.
struct TTimedReader {
    explicit TTimedReader(
        const TArticleDTOList &articles, int article = 0,
        const QString &config = QStringLiteral(R"(<blockConfig rate="47" beepOnRefresh="0"/>)"))
        : Articles(articles), Settings(config),
          Window(std::make_unique<TLineReaderWindow>(Articles, Settings, nullptr,
                                                     [this] { return Now; })) {
        Window->GoToArticle(article);
        Window->resize(900, 600);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    }
    void Key(int key) { QTest::keyClick(Window.get(), Qt::Key(key)); }
    qint64 TotalMs() const { return Window->Schedule().Pace.TotalMs(); }
    // Reads the article on screen to its end, pausing for a minute halfway.
    void ReadToTheEnd() {
        const qint64 half = (TotalMs() - Window->PositionMs()) / 2;
        Now += half;
        Key(Qt::Key_Space);
        QVERIFY(Window->IsPaused());
        Now += 60000; // a pause is no reading time
        Key(Qt::Key_Space);
        Now += TotalMs() - Window->PositionMs();
        QTRY_VERIFY(Window->IsFinished());
    }

    qint64 Now = 1000;
    TArticleDTOList Articles;
    TBlockSettings Settings;
    std::unique_ptr<TLineReaderWindow> Window;
};

// An article of many lines, to turn pages.
TArticleDTOList LongArticle() {
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("第%1段：人生得意须尽欢，莫使金樽空对月。天生我材必有用。")
                     .arg(i + 1);
    }
    return {Article("长文", "某", lines)};
}

// A Chinese man page of manpages-zh as an article, its roff requests left out: real text of
// many lines, with options and paths among the Chinese.
TArticleDTOList ManPageArticle(const char *page) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"),
               {QStringLiteral("-dc"),
                QStringLiteral("/usr/share/man/zh_CN/man1/%1.1.gz").arg(QLatin1String(page))});
    gzip.waitForFinished();
    QStringList lines;
    for (const QString &line : QString::fromUtf8(gzip.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(u'.') && !line.startsWith(u'\'') && !line.trimmed().isEmpty()) {
            lines << line;
        }
    }
    return {Article(page, "manpages-zh", lines)};
}

// The largest difference of any pixel of rows [top, bottom) from the background, summed over
// the three channels: how strongly that band of the page is drawn.
int StrongestInk(const QImage &image, int top, int bottom, QColor background) {
    int strongest = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            strongest = std::max(strongest, std::abs(pixel.red() - background.red()) +
                                                std::abs(pixel.green() - background.green()) +
                                                std::abs(pixel.blue() - background.blue()));
        }
    }
    return strongest;
}

// The bands of rows holding ink, top to bottom: the lines on the page.
QList<QPair<int, int>> InkedBands(const QImage &image, QColor background) {
    QList<QPair<int, int>> bands;
    int top = -1;
    for (int y = 0; y <= image.height(); ++y) {
        const bool inked = y < image.height() && StrongestInk(image, y, y + 1, background) > 0;
        if (inked && top < 0) {
            top = y;
        } else if (!inked && top >= 0) {
            bands.append({top, y});
            top = -1;
        }
    }
    return bands;
}

} // namespace

class TestLineReader : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void firstStepShowsAtOnceAndPauseStopsTheClock();
    void pacedReadingGoesThroughTheListAtItsPace();
    void pagesTurnWithTheStepBeingRead();
    void placeKeptThroughChanges_data();
    void placeKeptThroughChanges();
    void pageTurnCarriesTheLastLine_data();
    void pageTurnCarriesTheLastLine();
    void settingsComeBackAsTheyCame_data();
    void settingsComeBackAsTheyCame();
    void infoOnScreen();
    void articleEndShowsWhatWasRead_data();
    void articleEndShowsWhatWasRead();
    void keysAtAnArticleEnd_data();
    void keysAtAnArticleEnd();
    void lastArticleEndsWithTheWholeReading_data();
    void lastArticleEndsWithTheWholeReading();
    void articleButtonsOnlyWhereAnArticleIs();
    void everyButtonAtAnEndDoesSomething_data();
    void everyButtonAtAnEndDoesSomething();
    void buttonsDoWhatTheKeysDo();
    void moduleThroughTheContract();
};

void TestLineReader::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("article");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("changed"); // the attribute the key changes, and its new value

    // Start: article 2, step 2, rate 5, paced and running.
    QTest::newRow("↑ faster") << int(Qt::Key_Up) << 6 << 1 << 2 << false << "rate=6";
    QTest::newRow("+ faster") << int(Qt::Key_Plus) << 6 << 1 << 2 << false << "rate=6";
    QTest::newRow("↓ slower") << int(Qt::Key_Down) << 4 << 1 << 2 << false << "rate=4";
    QTest::newRow("− slower") << int(Qt::Key_Minus) << 4 << 1 << 2 << false << "rate=4";
    QTest::newRow("← a step back") << int(Qt::Key_Left) << 5 << 1 << 1 << false << "";
    QTest::newRow("→ a step on") << int(Qt::Key_Right) << 5 << 1 << 3 << false << "";
    QTest::newRow("Home the start") << int(Qt::Key_Home) << 5 << 1 << 0 << false << "";
    QTest::newRow("PgUp the article before") << int(Qt::Key_PageUp) << 5 << 0 << 0 << false << "";
    QTest::newRow("PgDn the article after") << int(Qt::Key_PageDown) << 5 << 2 << 0 << false << "";
    QTest::newRow("Space pauses") << int(Qt::Key_Space) << 5 << 1 << 2 << true << "";
    // A new type size lays the lines out again: the step is found afresh (-1: not compared).
    QTest::newRow("] larger type")
        << int(Qt::Key_BracketRight) << 5 << 1 << -1 << false << "fontSize=3";
    QTest::newRow("[ smaller type")
        << int(Qt::Key_BracketLeft) << 5 << 1 << -1 << false << "fontSize=1";
    QTest::newRow("L half lines") << int(Qt::Key_L) << 5 << 1 << -1 << false << "layout=1";
    QTest::newRow("H highlight off") << int(Qt::Key_H) << 5 << 1 << 2 << false << "highLight=0";
    QTest::newRow("M by key") << int(Qt::Key_M) << 5 << 1 << 2 << true << "mode=0";
}

void TestLineReader::keys() {
    QFETCH(int, key);
    QFETCH(int, rate);
    QFETCH(int, article);
    QFETCH(int, step);
    QFETCH(bool, paused);
    QFETCH(QString, changed);
    const QString start = QStringLiteral(
        R"(<blockConfig layout="0" mode="1" rate="5" highLight="1" fontSize="2" bgColor="$00D8E9EC" bgFontColor="$00BABABA" lightFontColor="clBlack" fontName="宋体" beepOnRefresh="0"/>)");
    TReader reader(start);
    reader.Window->GoToArticle(1);
    reader.Window->StepBy(2);
    QCOMPARE(reader.Window->StepIndex(), 2);

    reader.Key(key);

    QCOMPARE(reader.Settings.Rate(), rate);
    QCOMPARE(reader.Window->Cpm(), PaceCpm(rate));
    QCOMPARE(reader.Window->ArticleIndex(), article);
    if (step >= 0) {
        QCOMPARE(reader.Window->StepIndex(), step);
    }
    QCOMPARE(reader.Window->IsPaused(), paused);
    // The change is in the element at once, everything else as it came.
    QCOMPARE(reader.Settings.Text(), WithAttribute(start, changed));
    QVERIFY(reader.Window->isVisible());
    reader.Key(Qt::Key_Escape);
    QVERIFY(!reader.Window->isVisible());
}

void TestLineReader::firstStepShowsAtOnceAndPauseStopsTheClock() {
    TReader reader{QString()};
    // No count-down: the first step is on screen from the start.
    QCOMPARE(reader.Window->StepIndex(), 0);
    QVERIFY(!reader.Window->IsPaused());
    QVERIFY(reader.Window->PositionMs() < 1000);
    reader.Key(Qt::Key_Space);
    const qint64 held = reader.Window->PositionMs();
    QTest::qWait(300);
    QCOMPARE(reader.Window->PositionMs(), held);
    reader.Key(Qt::Key_Space);
    QTest::qWait(100);
    QVERIFY(reader.Window->PositionMs() > held);
}

void TestLineReader::pacedReadingGoesThroughTheListAtItsPace() {
    // The top pace over two short poems: about half a second each, the reader going on at
    // the end of the first at once.
    const TArticleDTOList poems{ThreeArticles.at(2), ThreeArticles.at(2)};
    QElapsedTimer clock;
    clock.start();
    TReader reader(QStringLiteral(R"(<blockConfig rate="48" beepOnRefresh="0"/>)"), poems);
    const qint64 articleMs = reader.Window->Schedule().Pace.TotalMs();
    QCOMPARE(articleMs, std::llround(24 * 60000.0 / PaceCpm(48))); // 24 characters each
    QTRY_VERIFY_WITH_TIMEOUT(reader.Window->IsFinished(), 10000);
    // The reading waits at the article's end, as follow reading does.
    QCOMPARE(reader.Window->ArticleIndex(), 0);
    QVERIFY(reader.Window->IsPaused());
    QTest::qWait(2 * articleMs);
    QCOMPARE(reader.Window->ArticleIndex(), 0);
    QVERIFY(reader.Window->InfoText().contains(QStringLiteral("本篇读完")));
    const qint64 waited = clock.elapsed();
    reader.Key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(reader.Window->IsFinished(), 10000);
    const qint64 took = clock.elapsed() - waited + articleMs; // the wait at the end left out
    QCOMPARE(reader.Window->ArticleIndex(), 1);
    // Never faster than the pace, and not much slower.
    QVERIFY2(took >= 2 * articleMs, qPrintable(QString::number(took)));
    QVERIFY2(took < 2 * articleMs + 2000, qPrintable(QString::number(took)));
    QVERIFY(reader.Window->IsPaused());
    QVERIFY(reader.Window->InfoText().contains(QStringLiteral("全部读完")));
}

void TestLineReader::pagesTurnWithTheStepBeingRead() {
    TReader reader(QStringLiteral(R"(<blockConfig mode="0" layout="2" beepOnRefresh="0"/>)"),
                   LongArticle());
    reader.Window->resize(700, 400);
    QTest::qWait(50);
    QCOMPARE(reader.Window->FirstLineOnPage(), 0);
    const int steps = reader.Window->Schedule().Pace.Steps.size();
    QVERIFY(steps > 20);
    for (int i = 1; i < steps; ++i) {
        reader.Key(Qt::Key_Right);
        QCOMPARE(reader.Window->StepIndex(), i);
        // By key: the clock stands still between keys.
        QVERIFY(reader.Window->IsPaused());
        const TLinePlace &place = reader.Window->Schedule().Places.at(i);
        QVERIFY(place.Line >= reader.Window->FirstLineOnPage());
        QVERIFY(place.LineCount == 1 || place.LineCount == 2);
    }
    QVERIFY(reader.Window->PageTurns() > 0);
    QVERIFY(reader.Window->FirstLineOnPage() > 0);
    reader.Key(Qt::Key_Home);
    QCOMPARE(reader.Window->FirstLineOnPage(), 0);
}

void TestLineReader::placeKeptThroughChanges_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("newLayout"); // the lines or steps are laid out anew

    QTest::newRow("] larger type") << "]" << true;
    QTest::newRow("[ smaller type") << "[" << true;
    QTest::newRow("L half lines") << "L" << true;
    QTest::newRow("L L two lines") << "LL" << true;
    // Offscreen, full screen keeps the window's size (the row after changes it as a full
    // screen does on a real display): F11 itself must leave the place alone.
    QTest::newRow("F11 full screen") << "F11" << false;
    QTest::newRow("window made narrower") << "resize" << true;
    QTest::newRow("M by key and back") << "MM" << false;
}

void TestLineReader::placeKeptThroughChanges() {
    QFETCH(QString, change);
    QFETCH(bool, newLayout);
    TTimedReader reader(
        ManPageArticle("bash"), 0,
        QStringLiteral(R"(<blockConfig rate="14" fontSize="5" beepOnRefresh="0"/>)"));
    reader.Window->resize(1280, 700);
    QTRY_COMPARE(reader.Window->size(), QSize(1280, 700));
    reader.Window->GoToStart();

    // Nine seconds of reading on the test's clock, then on to four fifths of the next step of
    // a dozen characters or more: the highlight is on that step, the eye past its middle.
    reader.Now += 9000;
    const TPaceSchedule &paceBefore = reader.Window->Schedule().Pace;
    QTRY_COMPARE(reader.Window->StepIndex(), paceBefore.StepAt(9000));
    int target = reader.Window->StepIndex() + 1;
    while (paceBefore.Steps.at(target).Chars < 12) {
        ++target;
    }
    const TPaceStep before = paceBefore.Steps.at(target);
    const qint64 into = before.StartMs + before.DurationMs * 4 / 5 - reader.Window->PositionMs();
    reader.Now += into;
    QTRY_COMPARE(reader.Window->StepIndex(), target);
    const qint64 readingMs = reader.Window->ReadingMs();
    QCOMPARE(readingMs, 9000 + into);
    const int underHighlight = before.CharsBefore + before.Chars * 4 / 5;
    const QList<TLaidLine> linesBefore = reader.Window->Lines();
    const int stepsBefore = reader.Window->Schedule().Pace.Steps.size();

    if (change == QLatin1String("F11")) {
        reader.Key(Qt::Key_F11);
        QTRY_VERIFY(reader.Window->windowState().testFlag(Qt::WindowFullScreen));
    } else if (change == QLatin1String("resize")) {
        reader.Window->resize(1100, 700);
    } else {
        for (const QChar key : change) {
            reader.Key(key == u'['   ? Qt::Key_BracketLeft
                       : key == u']' ? Qt::Key_BracketRight
                                     : Qt::Key(key.unicode()));
        }
    }
    if (newLayout) {
        QTRY_VERIFY(reader.Window->Lines().size() != linesBefore.size() ||
                    reader.Window->Lines().first().Text != linesBefore.first().Text ||
                    reader.Window->Schedule().Pace.Steps.size() != stepsBefore);
    }

    // The step on screen holds the character that was under the highlight ...
    const TPaceSchedule &pace = reader.Window->Schedule().Pace;
    const TPaceStep &after = pace.Steps.at(reader.Window->StepIndex());
    QVERIFY2(after.CharsBefore <= underHighlight &&
                 underHighlight < after.CharsBefore + after.Chars,
             qPrintable(QStringLiteral("character %1, step from %2 of %3")
                            .arg(underHighlight)
                            .arg(after.CharsBefore)
                            .arg(after.Chars)));
    // ... the pacing clock stands at that character in it, not back at the step's start ...
    const qint64 position = reader.Window->PositionMs();
    const double charsIn = (position - after.StartMs) * double(after.Chars) / after.DurationMs;
    QVERIFY2(std::abs(charsIn - (underHighlight - after.CharsBefore)) <= 1.0,
             qPrintable(QStringLiteral("%1 characters into the step, %2 expected")
                            .arg(charsIn)
                            .arg(underHighlight - after.CharsBefore)));
    // ... and the time read never goes back.
    QCOMPARE(reader.Window->ReadingMs(), readingMs);
    QVERIFY(!reader.Window->IsPaused());
    reader.Now += 250;
    QCOMPARE(reader.Window->PositionMs(), position + 250);
    QCOMPARE(reader.Window->ReadingMs(), readingMs + 250);
    QTRY_VERIFY(reader.Window->InfoText().contains(QStringLiteral("用时 ") +
                                                   ReadingClockText(readingMs + 250)));
}

void TestLineReader::pageTurnCarriesTheLastLine_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("highLight");

    QTest::newRow("a line a step") << 0 << 1;
    QTest::newRow("half a line a step") << 1 << 1;
    QTest::newRow("two lines a step") << 2 << 1;
    QTest::newRow("highlight off") << 0 << 0;
}

void TestLineReader::pageTurnCarriesTheLastLine() {
    QFETCH(int, layout);
    QFETCH(int, highLight);
    TTimedReader reader(
        ManPageArticle("bash"), 0,
        QStringLiteral(R"(<blockConfig mode="0" layout="%1" highLight="%2" beepOnRefresh="0"/>)")
            .arg(layout)
            .arg(highLight));
    reader.Window->resize(1100, 420);
    QTRY_COMPARE(reader.Window->size(), QSize(1100, 420));
    reader.Window->GoToStart();
    auto *page = reader.Window->findChild<TLinePage *>();
    QVERIFY(page != nullptr);
    const int perPage = page->LinesPerPage();
    QVERIFY(perPage >= 3);
    const TLineSchedule schedule = reader.Window->Schedule();
    const qint64 totalMs = schedule.Pace.TotalMs();
    QCOMPARE(reader.Window->FirstLineOnPage(), 0);
    QVERIFY(!reader.Window->PageCarriesLine());

    // Through the article step by step: every step is shown once, in its order, and every
    // page after the first opens with the last line of the one before.
    int turns = 0;
    int lastTurn = 0;
    for (int step = 1; step < schedule.Pace.Steps.size() && turns < 6; ++step) {
        const int firstBefore = reader.Window->FirstLineOnPage();
        reader.Key(Qt::Key_Right);
        QCOMPARE(reader.Window->StepIndex(), step);
        const TLinePlace &place = schedule.Places.at(step);
        if (reader.Window->FirstLineOnPage() == firstBefore) {
            continue;
        }
        ++turns;
        lastTurn = step;
        const int first = reader.Window->FirstLineOnPage();
        QVERIFY(reader.Window->PageCarriesLine());
        QVERIFY2(first > firstBefore && first < firstBefore + perPage,
                 qPrintable(QStringLiteral("page from line %1 after the page from %2")
                                .arg(first)
                                .arg(firstBefore)));
        QCOMPARE(place.Line, first + 1); // the carried line is not read again
        if (layout == 0) {
            QCOMPARE(first, firstBefore + perPage - 1);
        }

        // The carried line is drawn fainter than the lines not being read, and it is drawn.
        const QImage image = page->grab().toImage();
        const QColor background = reader.Settings.BgColor();
        const QList<QPair<int, int>> bands = InkedBands(image, background);
        QVERIFY(bands.size() >= 3);
        const int carried = StrongestInk(image, bands.at(0).first, bands.at(0).second, background);
        const int unread = StrongestInk(image, bands.last().first, bands.last().second, background);
        QVERIFY2(
            carried > 0 && carried * 10 < unread * 7,
            qPrintable(
                QStringLiteral("carried line %1, lines not read %2").arg(carried).arg(unread)));
    }
    QVERIFY(turns >= 3);
    // Back over the last turn: the step before it is shown whole on a page of its own lines,
    // never on the carried line of the page after.
    while (reader.Window->StepIndex() >= lastTurn) {
        reader.Key(Qt::Key_Left);
    }
    const TLinePlace &back = schedule.Places.at(reader.Window->StepIndex());
    const int first = reader.Window->FirstLineOnPage();
    QVERIFY(back.Line >= first + (reader.Window->PageCarriesLine() ? 1 : 0));
    QVERIFY(back.Line + back.LineCount <= first + perPage);
    turns += 1; // going back turned the page too
    QCOMPARE(reader.Window->PageTurns(), turns);
    // Carrying a line adds no step and no time.
    QCOMPARE(reader.Window->Schedule().Pace.Steps.size(), schedule.Pace.Steps.size());
    QCOMPARE(reader.Window->Schedule().Pace.TotalMs(), totalMs);
}

void TestLineReader::settingsComeBackAsTheyCame_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("afterUp");
    const QString defaults = TBlockSettings::DefaultText;
    QTest::newRow("untouched defaults")
        << defaults << QString(defaults).replace("rate=\"0\"", "rate=\"1\"");
    QTest::newRow("empty: the defaults")
        << "" << QString(defaults).replace("rate=\"0\"", "rate=\"1\"");
    QTest::newRow("broken: the defaults")
        << "<blockConfig rate=\"3\"" << QString(defaults).replace("rate=\"0\"", "rate=\"1\"");
    QTest::newRow("unknown attributes and both colour forms kept, in order")
        << R"(<blockConfig extra="甲" rate="7" bgColor="$00FFFFFF" lightFontColor="clRed" zz="1"/>)"
        << R"(<blockConfig extra="甲" rate="8" bgColor="$00FFFFFF" lightFontColor="clRed" zz="1"/>)";
}

void TestLineReader::settingsComeBackAsTheyCame() {
    QFETCH(QString, config);
    QFETCH(QString, afterUp);
    TReader reader(config);
    QVERIFY(reader.Window->isVisible()); // a bad text never stops the reading
    if (config.startsWith(QLatin1String("<blockConfig extra"))) {
        QCOMPARE(reader.Settings.Text(), config); // nothing changed: the very text
    }
    reader.Key(Qt::Key_Up);
    QCOMPARE(reader.Settings.Text(), afterUp);
}

void TestLineReader::infoOnScreen() {
    TReader reader(QStringLiteral(R"(<blockConfig rate="6"/>)"));
    reader.Key(Qt::Key_PageDown);
    const QString info = reader.Window->InfoText();
    for (const QString &part :
         {QStringLiteral("《将进酒》"), QStringLiteral("李白"), QStringLiteral("第2篇/共3篇"),
          QStringLiteral("%1 字/分钟").arg(PaceCpm(6)), QStringLiteral("用时 00:0"),
          QStringLiteral("本篇 0/")}) {
        QVERIFY2(info.contains(part), qPrintable(info + QStringLiteral(" lacks ") + part));
    }
}

void TestLineReader::articleEndShowsWhatWasRead_data() {
    AddArticleEndResultRows();
}

void TestLineReader::articleEndShowsWhatWasRead() {
    QFETCH(int, count);
    QFETCH(int, article);
    QFETCH(QString, heading);
    QFETCH(QString, keys);
    TTimedReader reader(ArticlesOf(count), article);
    const qint64 totalMs = reader.TotalMs();
    reader.ReadToTheEnd();

    // The reading stops at the end: the clock and the reading time stand still.
    QVERIFY(reader.Window->IsPaused());
    QCOMPARE(reader.Window->ArticleIndex(), article);
    reader.Now += 5000;
    QTest::qWait(100);
    QCOMPARE(reader.Window->ArticleIndex(), article);
    QVERIFY(reader.Window->End().has_value());
    const TArticleEnd &end = *reader.Window->End();
    // 字数 as the library counts the article, 用时 without the minute's pause, and the pace
    // reached: the set pace, since the reading kept it.
    const int chars = CountReadingChars(reader.Articles.at(article).Lines.join(u'\n'));
    QCOMPARE(end.Read.Chars, chars);
    QCOMPARE(end.Read.ReadingMs, totalMs);
    QCOMPARE(end.Read.Cpm(), std::llround(chars * 60000.0 / double(totalMs)));
    QVERIFY(qAbs(end.Read.Cpm() - reader.Window->Cpm()) <= 1); // the time rounded to a ms
    QCOMPARE(end.Heading(), heading);
    QCOMPARE(end.KeysLine(), keys);
    const QString info = reader.Window->InfoText();
    for (const QString &part : {heading, QStringLiteral("字数 %1").arg(chars),
                                QStringLiteral("速度 %1 字/分钟").arg(end.Read.Cpm()), keys}) {
        QVERIFY2(info.contains(part), qPrintable(info + QStringLiteral(" lacks ") + part));
    }
    // No 继续 that does nothing: the pause button is gone while the result shows.
    QVERIFY(!OfferedButtons(reader.Window.get()).contains(QStringLiteral("继续")));
    QVERIFY(!OfferedButtons(reader.Window.get()).contains(QStringLiteral("暂停")));
}

void TestLineReader::keysAtAnArticleEnd_data() {
    AddArticleEndKeyRows();
}

void TestLineReader::keysAtAnArticleEnd() {
    QFETCH(int, count);
    QFETCH(int, article);
    QFETCH(int, key);
    QFETCH(int, after);
    QFETCH(int, step);
    QFETCH(bool, ended);
    QFETCH(bool, paused);
    TTimedReader reader(ArticlesOf(count), article);
    reader.ReadToTheEnd();

    reader.Key(key);

    QCOMPARE(reader.Window->ArticleIndex(), after);
    const int last = static_cast<int>(reader.Window->Schedule().Pace.Steps.size()) - 1;
    QCOMPARE(reader.Window->StepIndex(), step < 0 ? last : step);
    QCOMPARE(reader.Window->IsFinished(), ended);
    QCOMPARE(reader.Window->End().has_value(), ended);
    QCOMPARE(reader.Window->IsPaused(), paused);
    if (!paused) {
        // Reading on: the clock runs from the step shown.
        const qint64 at = reader.Window->PositionMs();
        reader.Now += 10;
        QCOMPARE(reader.Window->PositionMs(), at + 10);
    }
}

void TestLineReader::lastArticleEndsWithTheWholeReading_data() {
    AddWholeReadingRows();
}

void TestLineReader::lastArticleEndsWithTheWholeReading() {
    QFETCH(bool, skipSecond);
    QFETCH(QString, articles);
    TTimedReader reader(ThreeArticles);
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
        chars += reader.Window->End()->Read.Chars;
        QCOMPARE(reader.Window->End()->WholeLine().isEmpty(), i < 2);
        reader.Key(Qt::Key_Space);
    }
    QCOMPARE(reader.Window->ArticleIndex(), 2);
    const TArticleEnd &end = *reader.Window->End();
    QCOMPARE(end.Heading(), QStringLiteral("全部读完"));
    QCOMPARE(end.Whole.Chars, chars);
    QCOMPARE(end.Whole.ReadingMs, ms);
    const QString whole = articles + QStringLiteral("字数 %1　用时 %2　速度 %3 字/分钟")
                                         .arg(chars)
                                         .arg(ReadingClockText(ms))
                                         .arg(std::llround(chars * 60000.0 / double(ms)));
    QCOMPARE(end.WholeLine(), whole);
    QVERIFY(reader.Window->InfoText().contains(whole));
}

void TestLineReader::articleButtonsOnlyWhereAnArticleIs() {
    TTimedReader one(ArticlesOf(1));
    TTimedReader three(ThreeArticles);
    CheckArticleButtons(one.Window.get(), three.Window.get());
    QVERIFY(!one.Window->InfoText().contains(QStringLiteral("PgUp")));
    QVERIFY(!one.Window->InfoText().contains(QStringLiteral("PgDn")));
}

void TestLineReader::everyButtonAtAnEndDoesSomething_data() {
    AddArticleEndButtonRows();
}

void TestLineReader::everyButtonAtAnEndDoesSomething() {
    QFETCH(int, count);
    QFETCH(int, article);
    QStringList captions;
    {
        TTimedReader reader(ArticlesOf(count), article);
        reader.ReadToTheEnd();
        captions = OfferedButtons(reader.Window.get());
    }
    QVERIFY(!captions.isEmpty());
    for (const QString &caption : captions) {
        TTimedReader reader(ArticlesOf(count), article);
        reader.ReadToTheEnd();
        const auto state = [&reader] {
            return QStringList{QString::number(reader.Window->ArticleIndex()),
                               QString::number(reader.Window->StepIndex()),
                               QString::number(reader.Window->IsFinished()),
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

void TestLineReader::buttonsDoWhatTheKeysDo() {
    TReader reader(QStringLiteral(R"(<blockConfig rate="5" beepOnRefresh="0"/>)"));
    const auto click = [&reader](const QString &caption) {
        ClickButton(reader.Window.get(), caption);
    };
    click(QStringLiteral("＋ 加速"));
    QCOMPARE(reader.Settings.Rate(), 6);
    click(QStringLiteral("－ 减速"));
    click(QStringLiteral("－ 减速"));
    QCOMPARE(reader.Settings.Rate(), 4);
    click(QStringLiteral("暂停"));
    QVERIFY(reader.Window->IsPaused());
    click(QStringLiteral("继续"));
    QVERIFY(!reader.Window->IsPaused());
    click(QStringLiteral("每步：一行"));
    QCOMPARE(reader.Settings.Layout(), 1);
    click(QStringLiteral("定速"));
    QCOMPARE(reader.Settings.Mode(), 0);
    CheckFullScreenThenEnd(reader.Window.get());
}

void TestLineReader::moduleThroughTheContract() {
    CheckModuleThroughTheContract({QStringLiteral("LinePacer"), "ILinePacerService",
                                   "IStepPacerService", TBlockSettings::DefaultText,
                                   QStringLiteral("LineReaderWindow")},
                                  ThreeArticles);
}

QTEST_MAIN(TestLineReader)
#include "test_line_reader.moc"
