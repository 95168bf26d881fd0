/*
 * Shows a TStepReading in a dialog: a title band, a TStepView with the previous, current and next
 * step, a status row and a row of buttons, with keys for most of the same actions. Each action
 * calls into the reading and then Refresh, which reads the reading's state, repaints the steps
 * only when the due step, the article or the end state changed since the last call, and aims a
 * single-shot timer at the next step's start. Both the step timer and a 250 ms status timer call
 * OnTick, while the reading's clock decides which step is due. Playing starts at the first show,
 * and done tells the reading the visit is over.
 */
#include "StepReadingForm.h"

#include "StepReading.h"
#include "StepView.h"

#include "modules/PacerKit/PaceScale.h"
#include "modules/PacerKit/ReadingFont.h"
#include "modules/PacerKit/ReadingResult.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>

namespace {

// Beeps closer than this run into one another; faster steps beep every so often only.
constexpr int MinBeepGapMs = 120;

} // namespace

TStepReadingForm::TStepReadingForm(TStepReading &reading, QScreen *screen, QWidget *parent)
    : QDialog(parent), FReading(reading) {
    setWindowTitle(QStringLiteral("止移跟读 - 明心轩阅读器"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setObjectName(QStringLiteral("StepReadingForm"));

    // Three rows around the view: title band, status row and button row; only the view stretches
    // vertically.
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("title"));
    FPlace = new QLabel(this);
    FPlace->setObjectName(QStringLiteral("place"));
    // The notice stands in the title band, so the steps around the paused one stay in view.
    FNotice = new QLabel(this);
    FNotice->setObjectName(QStringLiteral("notice"));
    header->addWidget(FTitle, 1);
    header->addWidget(FNotice);
    header->addSpacing(16);
    header->addWidget(FPlace);
    layout->addLayout(header);

    FView = new TStepView(this);
    FView->setObjectName(QStringLiteral("view"));
    layout->addWidget(FView, 1);

    auto *status = new QHBoxLayout;
    FProgress = new QProgressBar(this);
    FProgress->setTextVisible(true);
    FProgress->setFormat(QStringLiteral("进度 %p%"));
    FRead = new QLabel(this);
    FPace = new QLabel(this);
    FPace->setObjectName(QStringLiteral("pace"));
    FElapsed = new QLabel(this);
    FElapsed->setObjectName(QStringLiteral("elapsed"));
    status->addWidget(FProgress, 1);
    status->addWidget(FRead);
    status->addSpacing(16);
    status->addWidget(FPace);
    status->addSpacing(16);
    status->addWidget(FElapsed);
    layout->addLayout(status);

    auto *buttons = new QHBoxLayout;
    AddButton(buttons, QStringLiteral("句首"), QStringLiteral("回到本句开头 (Backspace)"),
              &TStepReadingForm::SentenceStart);
    AddButton(buttons, QStringLiteral("◀ 上一步"), QStringLiteral("上一步 (←)"),
              &TStepReadingForm::PreviousStep);
    FPauseButton = AddButton(buttons, QStringLiteral("暂停"), QStringLiteral("暂停/继续 (空格)"),
                             &TStepReadingForm::TogglePause);
    FNextStepButton = AddButton(buttons, QStringLiteral("下一步 ▶"), QStringLiteral("下一步 (→)"),
                                &TStepReadingForm::NextStep);
    buttons->addSpacing(12);
    AddButton(buttons, QStringLiteral("慢 −"), QStringLiteral("放慢速度 (↓ 或 −)"),
              &TStepReadingForm::Slower);
    AddButton(buttons, QStringLiteral("快 +"), QStringLiteral("加快速度 (↑ 或 +)"),
              &TStepReadingForm::Faster);
    buttons->addSpacing(12);
    AddButton(buttons, QStringLiteral("少 −"), QStringLiteral("每步少一个词 ([)"),
              &TStepReadingForm::FewerWords);
    FWords = new QLabel(this);
    buttons->addWidget(FWords);
    AddButton(buttons, QStringLiteral("多 +"), QStringLiteral("每步多一个词 (])"),
              &TStepReadingForm::MoreWords);
    AddButton(buttons, QStringLiteral("行 −"), QStringLiteral("每步少一行"),
              &TStepReadingForm::FewerLines);
    AddButton(buttons, QStringLiteral("行 +"), QStringLiteral("每步多一行"),
              &TStepReadingForm::MoreLines);
    AddButton(buttons, QStringLiteral("字 −"), QStringLiteral("字号小一级"),
              &TStepReadingForm::SmallerFont);
    AddButton(buttons, QStringLiteral("字 +"), QStringLiteral("字号大一级"),
              &TStepReadingForm::LargerFont);
    // The mode button's text is left empty here because ApplyLook sets it from the settings.
    FModeButton = AddButton(buttons, QString(), QStringLiteral("按词或按字分步 (M)"),
                            &TStepReadingForm::ToggleMode);
    FBeepButton = AddButton(buttons, QStringLiteral("提示音"), QStringLiteral("每步一声提示音"),
                            &TStepReadingForm::ToggleBeep);
    // Its checked state is set from the settings by ApplyLook after each toggle.
    FBeepButton->setCheckable(true);
    buttons->addStretch(1);
    FPreviousArticleButton =
        AddButton(buttons, QStringLiteral("◀ 上一篇"), QStringLiteral("读上一篇 (PgUp)"),
                  &TStepReadingForm::PreviousArticle);
    FNextArticleButton =
        AddButton(buttons, QStringLiteral("下一篇 ▶"), QStringLiteral("读下一篇 (PgDn)"),
                  &TStepReadingForm::NextArticle);
    AddButton(buttons, QStringLiteral("全屏"), QStringLiteral("全屏/还原 (F11)"),
              &TStepReadingForm::ToggleFullScreen);
    AddButton(buttons, QStringLiteral("结束"), QStringLiteral("结束阅读 (Esc)"), &QDialog::reject);
    layout->addLayout(buttons);

    // The step timer fires once and is re-aimed by each Refresh; the precise timer type keeps it
    // close to the step's start.
    FStepTimer.setSingleShot(true);
    FStepTimer.setTimerType(Qt::PreciseTimer);
    connect(&FStepTimer, &QTimer::timeout, this, &TStepReadingForm::OnTick);
    // The status timer runs OnTick every 250 ms, also while the step timer is stopped, paused or
    // at an end.
    FStatusTimer.setInterval(250);
    connect(&FStatusTimer, &QTimer::timeout, this, &TStepReadingForm::OnTick);

    if (screen != nullptr) {
        // Four fifths of the screen's available area, centred on it; without a screen a fixed 1000
        // by 640.
        const QRect area = screen->availableGeometry();
        resize(area.width() * 4 / 5, area.height() * 4 / 5);
        move(area.center() - rect().center());
    } else {
        resize(1000, 640);
    }
    // FSinceBeep starts now, so no beep sounds within MinBeepGapMs of the window being built.
    FSinceBeep.start();
    // ApplyLook sets FShownStep to -2, which no step index equals, so the Refresh that follows
    // paints the steps.
    ApplyLook();
    Refresh(); // the first step is in place before the window shows; its time starts then
}

QToolButton *TStepReadingForm::AddButton(QHBoxLayout *row, const QString &text, const QString &tip,
                                         void (TStepReadingForm::*slot)()) {
    // Tool buttons are as wide as their text: the whole row fits a window on a small screen.
    auto *button = new QToolButton(this);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus); // keys always reach the reading
    connect(button, &QToolButton::clicked, this, slot);
    row->addWidget(button);
    return button;
}

void TStepReadingForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // showEvent comes on every show of the window; FStarted keeps Play and the status timer to the
    // first one.
    if (!FStarted) {
        // No count-down: the reading runs from the moment the window is first on screen.
        FStarted = true;
        FReading.Play();
        FStatusTimer.start();
        Refresh();
    }
    // The dialog takes the focus so keyPressEvent gets the keys.
    setFocus();
}

void TStepReadingForm::ApplyLook() {
    const TFlashSettings &settings = FReading.Settings();
    // Only the step font follows the reading's font size, scaled by FollowFontMagnification; the
    // title, status and notice fonts have fixed sizes.
    const QFont font = ChooseReadingFont(settings.FontName(), FontPixelSize(settings.FontSize()) *
                                                                  FollowFontMagnification);
    FView->SetLook(font, settings.FontColor(), settings.BgColor(), settings.LineCount());
    QPalette look = palette();
    look.setColor(QPalette::Window, settings.BgColor());
    look.setColor(QPalette::WindowText, settings.FontColor());
    setPalette(look);
    QFont titleFont = ChooseReadingFont(settings.FontName(), 22);
    titleFont.setBold(true);
    FTitle->setFont(titleFont);
    const QFont statusFont = ChooseReadingFont(QStringLiteral("Noto Sans CJK SC"), 16);
    for (QLabel *label : {FPlace, FPace, FElapsed, FRead, FWords}) {
        label->setFont(statusFont);
    }
    QFont noticeFont = ChooseReadingFont(QStringLiteral("Noto Sans CJK SC"), 18);
    noticeFont.setBold(true);
    FNotice->setFont(noticeFont);
    FModeButton->setText(settings.Mode() == TFlashSettings::ByWords ? QStringLiteral("按词")
                                                                    : QStringLiteral("按字"));
    FBeepButton->setChecked(settings.BeepOnRefresh());
    FShownStep = -2; // repaint the steps in the new look
}

int TStepReadingForm::ArticleIndex() const {
    return FReading.ArticleIndex();
}

int TStepReadingForm::StepIndex() const {
    return FReading.StepIndex();
}

bool TStepReadingForm::IsPaused() const {
    return FReading.IsPaused();
}

int TStepReadingForm::Cpm() const {
    return PaceCpm(FReading.Settings().Rate());
}

qint64 TStepReadingForm::PositionMs() const {
    return FReading.PositionMs();
}

int TStepReadingForm::CharsBefore() const {
    return FReading.CharsDone();
}

QString TStepReadingForm::Notice() const {
    return FNotice->text();
}

// The visible texts, and the end result's lines while one is shown, joined into one
// space-separated string.
QString TStepReadingForm::InfoText() const {
    QStringList parts{FTitle->text(), FPlace->text(),   FRead->text(),
                      FPace->text(),  FElapsed->text(), FWords->text()};
    if (FView->End()) {
        parts << FView->End()->Lines();
    }
    return parts.join(QLatin1Char(' '));
}

void TStepReadingForm::Refresh(bool byPace) {
    const TPaceSchedule &schedule = FReading.Schedule();
    const int article = FReading.ArticleIndex();
    // Past the article's end the reading stops there, and its result is shown.
    const std::optional<TArticleEnd> &end = FReading.StopAtEnd();
    const bool finished = end.has_value();
    const int index = FReading.StepIndex();
    // Before the first show the reading has not started, so nothing is noted to the log.
    if (FStarted) {
        FReading.NoteShown();
    }

    // The title and place change only with the article.
    if (article != FShownArticle) {
        const TArticleDTO &dto = FReading.Article();
        FTitle->setText(dto.Author.isEmpty() ? dto.Title
                                             : dto.Title + QStringLiteral("　　") + dto.Author);
        FPlace->setText(
            QStringLiteral("第%1篇/共%2篇").arg(article + 1).arg(FReading.ArticleCount()));
    }
    // Steps are repainted only when the due step, the article or the end state changed; FShownStep
    // = -2 elsewhere forces a repaint.
    if (index != FShownStep || article != FShownArticle || finished != FShownFinished) {
        // A neighbour out of range, e.g. before the first step or after the last, shows as empty.
        const auto text = [&](int i) {
            return i >= 0 && i < schedule.Steps.size() ? schedule.Steps[i].Text : QString();
        };
        if (finished) {
            FView->SetSteps(QString(), QString(), QString());
        } else {
            FView->SetSteps(text(index - 1), text(index), text(index + 1));
            // movedOn holds only for the step right after the one last shown in the same article;
            // jumps, reloads and rebuilds neither count for lateness nor beep.
            const bool movedOn = article == FShownArticle && index == FShownStep + 1;
            if (movedOn && byPace && !FReading.IsPaused()) {
                // How late the step shows against its start on the pacing clock.
                const qint64 late = FReading.PositionMs() - schedule.Steps[index].StartMs;
                FLastLateMs = late;
                FMaxLateMs = std::max(FMaxLateMs, late);
                FLateSumMs += late;
                ++FPacedSteps;
            }
            // With steps shorter than MinBeepGapMs, e.g. 80 ms each, only about every second step
            // beeps.
            if (movedOn && !FReading.IsPaused() && FReading.Settings().BeepOnRefresh() &&
                FSinceBeep.elapsed() >= MinBeepGapMs) {
                QApplication::beep();
                FSinceBeep.restart();
            }
        }
        FShownStep = index;
        FShownArticle = article;
        FShownFinished = finished;
    }

    // The result at an article's end; a notice in the title band while paused.
    FView->SetEnd(end);
    QString notice;
    // An article without steps gets a notice in place of steps, offering PgDn only when a next
    // article exists.
    if (schedule.IsEmpty()) {
        notice = article + 1 < FReading.ArticleCount()
                     ? QStringLiteral("本篇没有可读的文字　PgDn 下一篇　Esc 结束")
                     : QStringLiteral("本篇没有可读的文字　Esc 结束");
    } else if (!finished && FReading.IsPaused()) {
        notice = QStringLiteral("已暂停　空格继续");
    }
    FNotice->setText(notice);

    // At least 1, so an article without counted characters still gives the progress bar a valid
    // range.
    const int total = std::max(1, schedule.TotalChars());
    FProgress->setRange(0, total);
    FProgress->setValue(FReading.CharsDone());
    FRead->setText(QStringLiteral("%1/%2 字").arg(FReading.CharsDone()).arg(schedule.TotalChars()));
    FPace->setText(QStringLiteral("速度 %1 字/分钟").arg(PaceCpm(FReading.Settings().Rate())));
    FElapsed->setText(QStringLiteral("用时 %1").arg(ReadingClockText(FReading.ReadingMs())));
    FWords->setText(QStringLiteral("每步 %1 %2 · %3 行")
                        .arg(FReading.Settings().ExtractWordCount())
                        .arg(FReading.Settings().Mode() == TFlashSettings::ByWords
                                 ? QStringLiteral("词")
                                 : QStringLiteral("字"))
                        .arg(FReading.Settings().LineCount()));
    FPauseButton->setText(FReading.IsPaused() ? QStringLiteral("继续") : QStringLiteral("暂停"));
    // Only buttons that lead somewhere: no pausing at an end, no article beyond the list.
    const bool hasNext = article + 1 < FReading.ArticleCount();
    FPauseButton->setVisible(!finished);
    FNextStepButton->setVisible(!finished || hasNext);
    FPreviousArticleButton->setVisible(article > 0);
    FNextArticleButton->setVisible(hasNext);
    // Readable state for whoever drives the window (tests, measurements).
    setProperty("positionMs", FReading.PositionMs());
    setProperty("totalMs", schedule.TotalMs());
    setProperty("finished", finished);

    // Aim the timer at the next step; the clock decides what shows when it fires.
    const qint64 wait = FReading.IsPaused() ? -1 : FReading.MsToNextStep();
    if (wait >= 0) {
        FStepTimer.start(static_cast<int>(std::min<qint64>(wait + 1, 1000)));
    } else {
        FStepTimer.stop();
    }
}

// Runs a reading action, then shows the reading's new state.
void TStepReadingForm::Act(void (TStepReading::*action)()) {
    (FReading.*action)();
    Refresh();
}

void TStepReadingForm::TogglePause() {
    // At an article's end the space bar does not replay: it opens the next article, and on the
    // last one does nothing.
    if (FReading.IsFinished()) {
        if (FReading.ArticleIndex() + 1 < FReading.ArticleCount()) {
            NextArticle();
        }
        return;
    }
    Act(&TStepReading::TogglePause);
}

void TStepReadingForm::NextStep() {
    // At the end NextStep in the reading would do nothing, so it moves on like the space bar.
    if (FReading.IsFinished()) {
        NextArticle(); // past the end, as the space bar: on to the next article, if any
        return;
    }
    Act(&TStepReading::NextStep);
}

void TStepReadingForm::PreviousStep() {
    Act(&TStepReading::PreviousStep);
}

void TStepReadingForm::SentenceStart() {
    Act(&TStepReading::SentenceStart);
}

void TStepReadingForm::ArticleStart() {
    // Read before ArticleStart moves the clock away from the end; the reading was paused there by
    // StopAtEnd, so Play is needed to run it again.
    const bool finished = FReading.IsFinished();
    FReading.ArticleStart();
    if (finished) {
        FReading.Play(); // reading the article again
    }
    Refresh();
}

void TStepReadingForm::OpenArticle(int index) {
    // Out-of-range indexes are ignored here, while TStepReading::OpenArticle would clamp them, so
    // PgUp on the first article keeps the reading where it is.
    if (index < 0 || index >= FReading.ArticleCount()) {
        return;
    }
    FReading.OpenArticle(index);
    // OpenArticle in the reading only sets the place; Play starts the clock, and the tally already
    // times the article from its opening.
    FReading.Play(); // a new article starts at once
    Refresh();
}

void TStepReadingForm::PreviousArticle() {
    OpenArticle(FReading.ArticleIndex() - 1);
}

void TStepReadingForm::NextArticle() {
    OpenArticle(FReading.ArticleIndex() + 1);
}

void TStepReadingForm::Faster() {
    // Only times change, so Refresh suffices to update the pace label and the timer.
    FReading.ChangeRate(+1);
    Refresh();
}

void TStepReadingForm::Slower() {
    FReading.ChangeRate(-1);
    Refresh();
}

void TStepReadingForm::MoreWords() {
    FReading.ChangeWordsPerStep(+1);
    FShownStep = -2; // new steps: the one of the same number holds other words
    Refresh();
}

void TStepReadingForm::FewerWords() {
    FReading.ChangeWordsPerStep(-1);
    FShownStep = -2;
    Refresh();
}

void TStepReadingForm::MoreLines() {
    FReading.ChangeLineCount(+1);
    // The line count shapes both the steps and the view's look, so ApplyLook follows the rebuild.
    ApplyLook();
    Refresh();
}

void TStepReadingForm::FewerLines() {
    FReading.ChangeLineCount(-1);
    ApplyLook();
    Refresh();
}

void TStepReadingForm::LargerFont() {
    // The font size changes only the look; the steps and the place stay.
    FReading.ChangeFontSize(+1);
    ApplyLook();
    Refresh();
}

void TStepReadingForm::SmallerFont() {
    FReading.ChangeFontSize(-1);
    ApplyLook();
    Refresh();
}

void TStepReadingForm::ToggleMode() {
    FReading.ToggleMode();
    // ApplyLook relabels the mode button after the rebuild.
    ApplyLook();
    Refresh();
}

void TStepReadingForm::ToggleBeep() {
    // Only the button state changes, which ApplyLook sets; no Refresh is needed for it.
    FReading.ToggleBeep();
    ApplyLook();
}

void TStepReadingForm::ToggleFullScreen() {
    if (isFullScreen()) {
        showNormal();
    } else {
        showFullScreen();
    }
}

void TStepReadingForm::done(int result) {
    // Closing by Esc, the 结束 button or the window's close all reach done through reject, so the
    // visit is closed before the dialog finishes and RunReading's loop returns.
    FReading.Leave();
    QDialog::done(result);
}

void TStepReadingForm::keyPressEvent(QKeyEvent *event) {
    // Home has a key but no button; the line count, font size and beep have buttons but no key.
    switch (event->key()) {
    case Qt::Key_Space:
        TogglePause();
        break;
    case Qt::Key_Right:
        NextStep();
        break;
    case Qt::Key_Left:
        PreviousStep();
        break;
    case Qt::Key_Backspace:
        SentenceStart();
        break;
    case Qt::Key_Home:
        ArticleStart();
        break;
    case Qt::Key_PageUp:
        PreviousArticle();
        break;
    case Qt::Key_PageDown:
        NextArticle();
        break;
    case Qt::Key_Up:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        Faster();
        break;
    case Qt::Key_Down:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        Slower();
        break;
    case Qt::Key_BracketRight:
        MoreWords();
        break;
    case Qt::Key_BracketLeft:
        FewerWords();
        break;
    case Qt::Key_M:
        ToggleMode();
        break;
    case Qt::Key_F11:
        ToggleFullScreen();
        break;
    default:
        QDialog::keyPressEvent(event); // Esc ends the reading
    }
}
