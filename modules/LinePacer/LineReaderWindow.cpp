/*
 * Runs a line reading in a dialog. Each article is laid out into lines with TLinePage's metrics
 * and cut into timed steps, which the timer shows at the pace or the keys show one by one. Two
 * clocks run side by side: FClock is the position in the article's schedule, and FReadingTime is
 * the active reading time that the tally and the visit log receive. Relayout keeps the character
 * under the highlight across resizes and font or layout changes. ShowStep chooses the page and
 * counts turns and lateness, and FinishArticle stops both clocks and shows the result until the
 * reader moves on.
 */
#include "LineReaderWindow.h"

#include "LinePaging.h"
#include "ReadingPlace.h"

#include "modules/PacerKit/PaceScale.h"
#include "modules/PacerKit/ReadingFont.h"
#include "modules/PacerKit/ReadingResult.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Any unit other than half a line or two lines is named as one line.
QString LayoutName(int layout) {
    switch (LineStepUnitOf(layout)) {
    case TLineStepUnit::HalfLine:
        return QStringLiteral("半行");
    case TLineStepUnit::TwoLines:
        return QStringLiteral("两行");
    default:
        return QStringLiteral("一行");
    }
}

QPushButton *MakeButton(QWidget *parent, const QString &text, const QString &hint) {
    auto *button = new QPushButton(text, parent);
    button->setToolTip(hint);
    // Without it, Space would press whichever button held the focus instead of reaching
    // keyPressEvent.
    button->setFocusPolicy(Qt::NoFocus); // the keys belong to the reading
    button->setAutoDefault(false);
    return button;
}

} // namespace

// When now is empty, both clocks take TPaceClock's default time source; otherwise both read the
// same one.
TLineReaderWindow::TLineReaderWindow(const TArticleDTOList &articles, TBlockSettings &settings,
                                     QWidget *parent, const TPaceClock::TNow &now, IReadingLog *log,
                                     IArticleSource *source)
    : QDialog(parent), FArticles(articles, source), FSettings(settings),
      FClock(now ? TPaceClock(now) : TPaceClock()),
      FReadingTime(now ? TPaceClock(now) : TPaceClock()), FVisits(log) {
    setWindowTitle(QStringLiteral("线式阅读"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setObjectName(QStringLiteral("LineReaderWindow"));
    // Single-shot: ScheduleTick starts it again for each step boundary, so late ticks never pile
    // up.
    FStepTimer.setSingleShot(true);
    FStepTimer.setTimerType(Qt::PreciseTimer);
    connect(&FStepTimer, &QTimer::timeout, this, &TLineReaderWindow::OnTick);
    // Four refreshes a second keep the elapsed time moving while nothing else changes.
    FInfoTimer.setInterval(250);
    connect(&FInfoTimer, &QTimer::timeout, this, &TLineReaderWindow::UpdateInfo);
    BuildWidgets();
    ApplyLook();
    // This runs before the window is shown, with FStarted still false, so no step is reported to
    // the visit log until showEvent.
    LoadArticle(0);
}

void TLineReaderWindow::BuildWidgets() {
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("title"));
    FPlace = new QLabel(this);
    FPage = new TLinePage(this);
    FProgress = new QProgressBar(this);
    FProgress->setRange(0, 1000);
    FProgress->setTextVisible(true);
    FProgress->setMinimumWidth(180);
    FProgress->setMaximumWidth(260);
    FPace = new QLabel(this);
    FElapsed = new QLabel(this);
    FStatus = new QLabel(this);

    auto *slower = MakeButton(this, QStringLiteral("－ 减速"), QStringLiteral("慢一档（↓ 或 －）"));
    auto *faster = MakeButton(this, QStringLiteral("＋ 加速"), QStringLiteral("快一档（↑ 或 ＋）"));
    FPauseButton = MakeButton(this, QStringLiteral("暂停"), QStringLiteral("暂停或继续（空格）"));
    FLayoutButton = MakeButton(this, QString(), QStringLiteral("每步读一行、半行或两行（L）"));
    FModeButton = MakeButton(this, QString(), QStringLiteral("定速前进或按键前进（M）"));
    FPreviousButton =
        MakeButton(this, QStringLiteral("◀ 上一篇"), QStringLiteral("读上一篇（PgUp）"));
    FNextButton = MakeButton(this, QStringLiteral("下一篇 ▶"), QStringLiteral("读下一篇（PgDn）"));
    auto *fullScreen =
        MakeButton(this, QStringLiteral("全屏"), QStringLiteral("全屏或还原（F11）"));
    auto *close = MakeButton(this, QStringLiteral("结束"), QStringLiteral("结束阅读（Esc）"));
    connect(slower, &QPushButton::clicked, this, [this] { ChangePace(-1); });
    connect(faster, &QPushButton::clicked, this, [this] { ChangePace(1); });
    connect(FPauseButton, &QPushButton::clicked, this, &TLineReaderWindow::TogglePause);
    connect(FLayoutButton, &QPushButton::clicked, this, &TLineReaderWindow::NextLayout);
    connect(FModeButton, &QPushButton::clicked, this, &TLineReaderWindow::ToggleMode);
    connect(FPreviousButton, &QPushButton::clicked, this, [this] { GoToArticle(FArticle - 1); });
    connect(FNextButton, &QPushButton::clicked, this, [this] { GoToArticle(FArticle + 1); });
    connect(fullScreen, &QPushButton::clicked, this, &TLineReaderWindow::ToggleFullScreen);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // A resize changes the line width and the lines per page, so the article is laid out again.
    connect(FPage, &TLinePage::Resized, this, &TLineReaderWindow::Relayout);

    auto *top = new QHBoxLayout;
    top->addWidget(FTitle, 1);
    top->addWidget(FPlace);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FProgress);
    bottom->addSpacing(12);
    bottom->addWidget(FPace);
    bottom->addWidget(slower);
    bottom->addWidget(faster);
    bottom->addSpacing(12);
    bottom->addWidget(FElapsed);
    bottom->addStretch(1);
    bottom->addWidget(FPreviousButton);
    bottom->addWidget(FPauseButton);
    bottom->addWidget(FNextButton);
    bottom->addWidget(FLayoutButton);
    bottom->addWidget(FModeButton);
    bottom->addWidget(fullScreen);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FPage, 1);
    layout->addLayout(bottom);
    layout->addWidget(FStatus);

    QFont band = font();
    band.setPixelSize(16);
    FTitle->setFont(band);
    FPlace->setFont(band);
    FPace->setFont(band);
    FElapsed->setFont(band);
}

void TLineReaderWindow::ApplyLook() {
    TLinePage::TLook look;
    look.Font = ChooseReadingFont(FSettings.FontName(), FontPixelSize(FSettings.FontSize()));
    look.Background = FSettings.BgColor();
    look.Text = FSettings.BgFontColor();
    look.Highlight = FSettings.LightFontColor();
    look.HighLight = FSettings.HighLight();
    FPage->SetLook(look);
    // The bands take the page's background, so the window reads as one surface.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, look.Background.darker(104));
    setPalette(colours);
    FLayoutButton->setText(QStringLiteral("每步：") + LayoutName(FSettings.Layout()));
    FModeButton->setText(Paced() ? QStringLiteral("定速") : QStringLiteral("按键"));
}

int TLineReaderWindow::Cpm() const {
    return PaceCpm(FSettings.Rate());
}

int TLineReaderWindow::CharsBefore() const {
    // 0 when the schedule has no steps.
    return FSchedule.Pace.IsEmpty() ? 0 : FSchedule.Pace.Steps.at(FStep).CharsBefore;
}

void TLineReaderWindow::LoadArticle(int index) {
    // The visit of the article being left is closed first, with the time and pace of that moment,
    // before FArticle changes.
    FVisits.Left(FReadingTime.PositionMs(), Cpm());
    // Clamped, so an index out of range lands on the first or last article; with no articles it
    // stays 0.
    FArticle = std::clamp<int>(index, 0, std::max<int>(0, FArticles.Count() - 1));
    FStep = 0;
    LeaveEnd();
    FTally.StartArticle(FReadingTime.PositionMs());
    // With the schedule cleared, Relayout keeps character 0, so the new article starts at its
    // beginning.
    FSchedule = {};
    FFirstLine = 0;
    FCarriesLine = false;
    Relayout();
    FVisits.Reopen();
    FClock.SetPositionMs(0);
    if (!FSchedule.Pace.IsEmpty()) {
        // FirstStep may start the article where an earlier reading stopped. The clock goes to that
        // step's start, so the step gets its whole time.
        const int first = FVisits.FirstStep(FArticle, FSchedule.Pace, FArticles.At(FArticle).Lines);
        FClock.SetPositionMs(FSchedule.Pace.Steps.at(first).StartMs);
        ShowStep(first, false);
    }
    UpdateInfo();
}

void TLineReaderWindow::Relayout() {
    if (FArticles.IsEmpty()) {
        return;
    }
    // The character under the highlight at this moment is the place to keep: the new layout's
    // step that holds it is shown, and the clock goes on from that character.
    const int kept = FSchedule.Pace.IsEmpty()
                         ? 0
                         : CharUnderHighlight(FSchedule.Pace, FStep, FClock.PositionMs());
    // A step not yet begun (the first one shown, a start where the last reading stopped) is
    // shown whole in the new layout too: its reader has seen none of it.
    const bool stepNotBegun =
        !FSchedule.Pace.IsEmpty() && FClock.PositionMs() <= FSchedule.Pace.Steps.at(FStep).StartMs;
    const TLinePage *page = FPage;
    // The lines are measured with the page's own font, so the layout fits what paintEvent draws.
    FLines = LayOutLines(FArticles.At(FArticle).Lines, page->LineWidth(),
                         [page](QStringView text) { return page->Measure(text); });
    // The schedule holds both the timed steps (Pace) and each step's place in the lines (Places),
    // read with the same step index.
    FSchedule = BuildLineSchedule(FLines, LineStepUnitOf(FSettings.Layout()), Cpm(),
                                  FSettings.PaceWeights(), &FCutter);
    // An article with no steps is shown without a highlight, and no tick is scheduled for it.
    if (FSchedule.Pace.IsEmpty()) {
        FStep = 0;
        FPage->Show(&FLines, 0, nullptr, false);
        return;
    }
    TReadingPlace place = PlaceOfChar(FSchedule.Pace, kept);
    // A step not yet begun starts again at its own start; otherwise the clock goes on at the kept
    // character's time inside its new step.
    if (stepNotBegun) {
        place.PositionMs = FSchedule.Pace.Steps.at(place.Step).StartMs;
    }
    FClock.SetPositionMs(place.PositionMs);
    FFirstLine = -1; // a new layout: the page is found afresh, no page turn
    ShowStep(place.Step, false);
    // With the result on screen, the clock goes back to the end, so the new layout does not start
    // the article again.
    if (FFinished) {
        FClock.SetPositionMs(FSchedule.Pace.TotalMs()); // still at the end, the result shown
    }
    ScheduleTick();
}

void TLineReaderWindow::ShowStep(int step, bool byPace) {
    if (FSchedule.Pace.IsEmpty()) {
        return;
    }
    // Clamped, so callers may pass a step past either end.
    FStep = std::clamp<int>(step, 0, FSchedule.Pace.Steps.size() - 1);
    const TLinePlace &place = FSchedule.Places.at(FStep);
    // An FFirstLine below 0 means no page is on screen: PageOfStep finds the page by number, and
    // no turn is counted.
    const std::optional<TPageSpan> shown =
        FFirstLine >= 0 ? std::optional<TPageSpan>({FFirstLine, FCarriesLine}) : std::nullopt;
    const TPageSpan span = PageOfStep(place, FPage->LinesPerPage(), shown);
    if (!shown || span != *shown) {
        // Only a change away from a page already on screen is a turn, counted and, if set, beeped.
        const bool turn = shown.has_value();
        FFirstLine = span.FirstLine;
        FCarriesLine = span.CarriesLine;
        if (turn) {
            ++FPageTurns;
            if (FSettings.BeepOnRefresh()) {
                QApplication::beep();
            }
        }
    }
    // Lateness is taken only for steps reached by the timer: a tick at 10 040 ms for a step that
    // starts at 10 000 ms adds 40 ms.
    if (byPace) {
        FLastLateMs = FClock.PositionMs() - FSchedule.Pace.Steps.at(FStep).StartMs;
        FMaxLateMs = std::max(FMaxLateMs, FLastLateMs);
        FLateSumMs += FLastLateMs;
        ++FPacedSteps;
    }
    FPage->Show(&FLines, FFirstLine, &place, FCarriesLine);
    // Before the first show, steps are not reported; showEvent reports the one shown then.
    if (FStarted) {
        FVisits.StepShown(FArticle, FArticles.At(FArticle).Lines, FSchedule.Pace, FStep,
                          FReadingTime.PositionMs());
    }
    UpdateInfo();
}

void TLineReaderWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only the first show starts the clocks and the info timer; later show events leave them
    // alone.
    if (!FStarted) {
        FStarted = true;
        if (!FSchedule.Pace.IsEmpty()) {
            FVisits.StepShown(FArticle, FArticles.At(FArticle).Lines, FSchedule.Pace, FStep,
                              FReadingTime.PositionMs());
        }
        FInfoTimer.start();
        FReadingTime.Resume();
        if (Paced()) {
            // No count-down: the first step is on screen and its time runs from now.
            FClock.Resume();
            ScheduleTick();
        }
    }
}

void TLineReaderWindow::OnTick() {
    // A tick left over from before a pause or a switch to key mode does nothing.
    if (FClock.IsPaused() || !Paced()) {
        return;
    }
    const qint64 position = FClock.PositionMs();
    // Past the schedule's end the article is read.
    if (position >= FSchedule.Pace.TotalMs()) {
        FinishArticle();
        return;
    }
    // After a late tick, StepAt may skip several steps; only the step now due is shown.
    const int step = FSchedule.Pace.StepAt(position);
    if (step != FStep) {
        ShowStep(step, true);
    }
    ScheduleTick();
}

void TLineReaderWindow::FinishArticle() {
    // The timer and both clocks stop first, so the result's time is fixed.
    FStepTimer.stop();
    FClock.Pause();
    FReadingTime.Pause();
    FClock.SetPositionMs(FSchedule.Pace.TotalMs());
    // The place is the last step, also when the clock passed several at once; the page is
    // found again on the way back from the result.
    FStep = std::max<int>(0, static_cast<int>(FSchedule.Pace.Steps.size()) - 1);
    FFinished = true;
    // The visit log is told first; then the tally builds the result that replaces the lines.
    FVisits.Finished(FSchedule.Pace, FReadingTime.PositionMs(), Cpm());
    FPage->ShowEnd(FTally.FinishArticle(FArticle, FArticles.Count(), FSchedule.Pace.TotalChars(),
                                        FReadingTime.PositionMs()));
    UpdateInfo();
}

void TLineReaderWindow::LeaveEnd() {
    FFinished = false;
    FPage->ShowEnd(std::nullopt);
}

void TLineReaderWindow::ScheduleTick() {
    // Stopping first means no tick fires for a step that is no longer current.
    FStepTimer.stop();
    if (FClock.IsPaused() || !Paced() || FFinished) {
        return;
    }
    const QList<TPaceStep> &steps = FSchedule.Pace.Steps;
    // After the last step, the boundary is the schedule's end, and the tick there makes OnTick
    // finish the article.
    const qint64 next =
        FStep + 1 < steps.size() ? steps.at(FStep + 1).StartMs : FSchedule.Pace.TotalMs();
    // A boundary already passed gives 0, so the tick fires at once.
    FStepTimer.start(static_cast<int>(std::max<qint64>(0, next - FClock.PositionMs())));
}

void TLineReaderWindow::TogglePause() {
    if (FFinished) {
        GoToArticle(FArticle + 1); // at an article's end the space bar goes on, if it can
        return;
    }
    if (!Paced()) {
        StepBy(1); // by key, the space bar moves on
        return;
    }
    // Both clocks pause together, so the reading time does not grow during a pause.
    if (FClock.IsPaused()) {
        FClock.Resume();
        FReadingTime.Resume();
    } else {
        FClock.Pause();
        FReadingTime.Pause();
    }
    ScheduleTick();
    UpdateInfo();
}

void TLineReaderWindow::ChangePace(int steps) {
    FSettings.SetRate(FSettings.Rate() + steps);
    if (FSchedule.Pace.IsEmpty()) {
        UpdateInfo();
        return;
    }
    // The step being read stays, at the same share of its time.
    const TPaceStep &before = FSchedule.Pace.Steps.at(FStep);
    // The share of the step already read is clamped to 0..1, and a step without duration counts as
    // not begun. For example, 500 ms into a step of 2 000 ms gives 0.25; retimed to 1 600 ms, the
    // clock lands 400 ms in.
    const double share =
        before.DurationMs > 0
            ? std::clamp((FClock.PositionMs() - before.StartMs) / double(before.DurationMs), 0.0,
                         1.0)
            : 0.0;
    // The step index is used again after Retime, which sets the times for the new pace.
    FSchedule.Pace.Retime(Cpm());
    const TPaceStep &after = FSchedule.Pace.Steps.at(FStep);
    FClock.SetPositionMs(after.StartMs + static_cast<qint64>(share * after.DurationMs));
    ScheduleTick();
    UpdateInfo();
}

void TLineReaderWindow::StepBy(int steps) {
    // At the result, forward goes to the next article; back returns to the last step.
    if (FFinished) {
        if (steps > 0) {
            GoToArticle(FArticle + 1);
            return;
        }
        // Back from the result to the last step; a paced reading waits for the space bar.
        LeaveEnd();
        if (!Paced()) {
            FReadingTime.Resume();
        }
        steps = 0;
    } else if (steps > 0 &&
               (FSchedule.Pace.IsEmpty() || FStep + 1 >= FSchedule.Pace.Steps.size())) {
        FinishArticle(); // past the last step: the article is read
        return;
    }
    if (FSchedule.Pace.IsEmpty()) {
        UpdateInfo();
        return;
    }
    const int last = static_cast<int>(FSchedule.Pace.Steps.size()) - 1;
    // Clamped, so back from the first step stays on it. The clock jumps to the target's start, so
    // a paced step gets its whole time.
    const int target = std::clamp(FStep + steps, 0, last);
    FClock.SetPositionMs(FSchedule.Pace.Steps.at(target).StartMs);
    ShowStep(target, false);
    ScheduleTick();
}

void TLineReaderWindow::GoToStart() {
    if (FFinished) {
        // Reading the article again: its time starts anew, and the reading goes on.
        LeaveEnd();
        FTally.StartArticle(FReadingTime.PositionMs());
        FVisits.Reopen();
        FReadingTime.Resume();
        if (Paced()) {
            FClock.Resume();
        }
    }
    if (FSchedule.Pace.IsEmpty()) {
        UpdateInfo();
        return;
    }
    // The first step is shown on the page on screen if it fits there; otherwise its page is found
    // by number and counted as a turn.
    FClock.SetPositionMs(0);
    ShowStep(0, false);
    ScheduleTick();
}

void TLineReaderWindow::GoToArticle(int index) {
    // Indices out of range do nothing, so PgUp on the first article and PgDn on the last never
    // reload the article through LoadArticle's clamp.
    if (index < 0 || index >= FArticles.Count()) {
        return;
    }
    // Going on from an article's end reads on; a paused reading stays paused.
    const bool reading = FFinished || !FReadingTime.IsPaused();
    LoadArticle(index);
    if (reading) {
        FReadingTime.Resume();
        if (Paced()) {
            FClock.Resume();
        }
    }
    ScheduleTick();
    UpdateInfo();
}

void TLineReaderWindow::ChangeFontSize(int steps) {
    FSettings.SetFontSize(FSettings.FontSize() + steps);
    ApplyLook();
    Relayout();
}

void TLineReaderWindow::NextLayout() {
    // Cycles through the three step units and wraps back to the first.
    FSettings.SetLayout((static_cast<int>(LineStepUnitOf(FSettings.Layout())) + 1) % 3);
    ApplyLook();
    Relayout();
}

void TLineReaderWindow::ToggleMode() {
    FSettings.SetMode(Paced() ? 0 : 1);
    if (FFinished) {
        // At an article's end the reading waits whatever the mode.
    } else if (Paced()) {
        // The clock goes on where it stood, inside the step on screen (a step taken by key
        // put it at the step's start).
        if (!FSchedule.Pace.IsEmpty()) {
            const TPaceStep &shown = FSchedule.Pace.Steps.at(FStep);
            // Clamped to the step's last millisecond, so the resumed clock does not cross straight
            // into the next step.
            FClock.SetPositionMs(
                std::clamp(FClock.PositionMs(), shown.StartMs,
                           shown.StartMs + std::max<qint64>(0, shown.DurationMs - 1)));
        }
        FClock.Resume();
        FReadingTime.Resume();
    } else {
        // Key mode stops only the step clock; the reading time keeps running.
        FClock.Pause();
    }
    ApplyLook();
    ScheduleTick();
    UpdateInfo();
}

void TLineReaderWindow::ToggleHighLight() {
    FSettings.SetHighLight(!FSettings.HighLight());
    ApplyLook();
}

void TLineReaderWindow::ToggleFullScreen() {
    if (isFullScreen()) {
        showNormal();
    } else {
        showFullScreen();
    }
}

// accept and reject both end here, so the visit is closed with the final reading time and pace.
void TLineReaderWindow::done(int result) {
    FVisits.Left(FReadingTime.PositionMs(), Cpm());
    QDialog::done(result);
}

// Handled keys are accepted; every other key goes to QDialog's own handling.
void TLineReaderWindow::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
        TogglePause();
        break;
    case Qt::Key_Up:
    // Plus and Equal, like Minus and Underscore, usually share a key, so either works with or
    // without Shift.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ChangePace(1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        ChangePace(-1);
        break;
    case Qt::Key_Left:
        StepBy(-1);
        break;
    case Qt::Key_Right:
        StepBy(1);
        break;
    case Qt::Key_Home:
        GoToStart();
        break;
    case Qt::Key_PageUp:
        GoToArticle(FArticle - 1);
        break;
    case Qt::Key_PageDown:
        GoToArticle(FArticle + 1);
        break;
    case Qt::Key_BracketLeft:
        ChangeFontSize(-1);
        break;
    case Qt::Key_BracketRight:
        ChangeFontSize(1);
        break;
    case Qt::Key_L:
        NextLayout();
        break;
    case Qt::Key_M:
        ToggleMode();
        break;
    case Qt::Key_H:
        ToggleHighLight();
        break;
    case Qt::Key_F11:
        ToggleFullScreen();
        break;
    // Escape accepts instead of taking QDialog's default reject.
    case Qt::Key_Escape:
        accept();
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TLineReaderWindow::UpdateInfo() {
    if (FArticles.IsEmpty()) {
        return;
    }
    const TArticleDTO &article = FArticles.At(FArticle);
    const bool hasPrevious = FArticle > 0;
    const bool hasNext = FArticle + 1 < FArticles.Count();
    FPreviousButton->setVisible(hasPrevious);
    FNextButton->setVisible(hasNext);
    FPauseButton->setVisible(!FFinished); // nothing to pause or go on with at an end
    FTitle->setText(article.Author.isEmpty()
                        ? QStringLiteral("《%1》").arg(article.Title)
                        : QStringLiteral("《%1》　%2").arg(article.Title, article.Author));
    FPlace->setText(QStringLiteral("第%1篇/共%2篇").arg(FArticle + 1).arg(FArticles.Count()));
    const int total = FSchedule.Pace.TotalChars();
    int read = 0;
    if (!FSchedule.Pace.IsEmpty()) {
        const TPaceStep &step = FSchedule.Pace.Steps.at(FStep);
        // At the end the whole article counts as read; before it, only the characters before the
        // current step.
        read = FFinished ? total : step.CharsBefore;
    }
    // Per mille, computed in 64 bits so large counts do not overflow: 1 234 of 5 000 characters
    // gives 246.
    FProgress->setValue(total > 0 ? static_cast<int>(1000LL * read / total) : 0);
    FProgress->setFormat(QStringLiteral("本篇 %1/%2 字").arg(read).arg(total));
    FPace->setText(QStringLiteral("%1 字/分钟").arg(Cpm()));
    FElapsed->setText(QStringLiteral("用时 ") + ReadingClockText(FReadingTime.PositionMs()));
    // Offers to continue only when a paced reading is paused.
    FPauseButton->setText(FClock.IsPaused() && Paced() ? QStringLiteral("继续")
                                                       : QStringLiteral("暂停"));
    QString status;
    // While the article's end is shown, the result's keys take over the status line.
    if (FFinished && End()) {
        status = End()->KeysLine();
    } else if (!Paced()) {
        status = QStringLiteral("按键前进：→ 或空格 下一步，← 上一步，M 改为定速。");
    } else if (FClock.IsPaused()) {
        status = QStringLiteral("已暂停：空格继续，← → 逐步移动。");
    } else {
        // The article keys are told only where they lead somewhere.
        const QString articleKeys = hasPrevious && hasNext ? QStringLiteral("PgUp/PgDn 上/下一篇　")
                                    : hasPrevious          ? QStringLiteral("PgUp 上一篇　")
                                    : hasNext              ? QStringLiteral("PgDn 下一篇　")
                                                           : QString();
        status = QStringLiteral("空格 暂停　↑↓ 调速　←→ 上/下一步　Home 本篇开头　") + articleKeys +
                 QStringLiteral("[ ] 字号　L 每步　H 高亮　F11 全屏　Esc 结束");
    }
    FStatus->setText(status);
}

// The shown texts, and the result's lines at an article's end, are joined with '|' into one
// string.
QString TLineReaderWindow::InfoText() const {
    QStringList parts{FTitle->text(), FPlace->text(),   FProgress->text(),
                      FPace->text(),  FElapsed->text(), FStatus->text()};
    if (End()) {
        parts << End()->Lines();
    }
    return parts.join(QLatin1Char('|'));
}
