#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QToolButton;
class QScreen;
class TStepReading;
class TStepView;

// Follow reading shows its few words at twice the size of the shared font scale.
inline constexpr int FollowFontMagnification = 2;

// The window of follow reading. It shows what the reading says is due, moves on when the
// clock says so (one single-shot timer aimed at the next step, the step itself always taken
// from the clock), and turns keys and buttons into the reading's moves:
//   Space pause/resume (at an article's end: the next article), ←/→ step back/forward,
//   Backspace back to the start of the sentence, Home start of the article, PgUp/PgDn
//   previous/next article, ↑/↓ or +/− pace, [ ] words a step, M words or characters,
//   F11 full screen, Esc ends the reading.
// At the end of each article the reading stops and the field shows what was read (the same
// result as line reading's, TArticleEnd); Space, → or PgDn go on to the next article. The
// buttons 上一篇 and 下一篇 show only where there is an article to go to.
class TStepReadingForm : public QDialog {
    Q_OBJECT

public:
    TStepReadingForm(TStepReading &reading, QScreen *screen, QWidget *parent);

    // ---- State, for the tests and the pacing measurements (invokable by name, so a driver
    // without this header can read it) ----
    Q_INVOKABLE int ArticleIndex() const;
    Q_INVOKABLE int StepIndex() const;
    Q_INVOKABLE bool IsPaused() const;
    Q_INVOKABLE int Cpm() const;
    // The position on the pacing clock, in ms into the article.
    Q_INVOKABLE qint64 PositionMs() const;
    // Characters of the article before the step on screen.
    Q_INVOKABLE int CharsBefore() const;
    // How late the paced steps showed against their scheduled start on the pacing clock, in ms:
    // the last one, the worst and the mean.
    Q_INVOKABLE qint64 LastLateMs() const { return FLastLateMs; }
    Q_INVOKABLE qint64 MaxLateMs() const { return FMaxLateMs; }
    Q_INVOKABLE double MeanLateMs() const {
        return FPacedSteps > 0 ? double(FLateSumMs) / FPacedSteps : 0;
    }
    // The title band and status texts, joined.
    QString InfoText() const;
    // The notice in the title band (paused, an article without text); empty while reading.
    QString Notice() const;

    void done(int result) override; // the visit of the article on screen ends with the window

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *AddButton(class QHBoxLayout *row, const QString &text, const QString &tip,
                           void (TStepReadingForm::*slot)());
    void ApplyLook();
    // Shows what the clock says is due; byPace: a timer asked, so a new step counts as paced.
    void Refresh(bool byPace = false);
    void OnTick() { Refresh(true); }
    void Act(void (TStepReading::*action)());

    void TogglePause();
    void NextStep();
    void PreviousStep();
    void SentenceStart();
    void ArticleStart();
    void PreviousArticle();
    void NextArticle();
    void Faster();
    void Slower();
    void MoreWords();
    void FewerWords();
    void MoreLines();
    void FewerLines();
    void LargerFont();
    void SmallerFont();
    void ToggleMode();
    void ToggleBeep();
    void ToggleFullScreen();
    void OpenArticle(int index);

    TStepReading &FReading;
    TStepView *FView = nullptr;
    QLabel *FTitle = nullptr;
    QLabel *FPlace = nullptr;
    QLabel *FNotice = nullptr;
    QLabel *FPace = nullptr;
    QLabel *FWords = nullptr;
    QLabel *FElapsed = nullptr;
    QLabel *FRead = nullptr;
    QProgressBar *FProgress = nullptr;
    QToolButton *FPauseButton = nullptr;
    QToolButton *FNextStepButton = nullptr;
    QToolButton *FPreviousArticleButton = nullptr;
    QToolButton *FNextArticleButton = nullptr;
    QToolButton *FModeButton = nullptr;
    QToolButton *FBeepButton = nullptr;
    QTimer FStepTimer;
    QTimer FStatusTimer;
    QElapsedTimer FSinceBeep;
    int FShownStep = -2;
    int FShownArticle = -1;
    bool FShownFinished = false;
    bool FStarted = false; // shown once: the reading's clock runs
    qint64 FLastLateMs = 0;
    qint64 FMaxLateMs = 0;
    qint64 FLateSumMs = 0;
    int FPacedSteps = 0;
};
