#pragma once

#include "modules/PacerKit/FollowSchedule.h"
#include "modules/PacerKit/PaceClock.h"
#include "modules/PacerKit/PacerSettings.h"
#include "modules/PacerKit/ReadingArticles.h"
#include "modules/PacerKit/ReadingResult.h"
#include "modules/PacerKit/ReadingVisits.h"
#include "modules/PacerKit/WordCutter.h"
#include "reading/ReaderService.h"

#include <optional>

// The state of one follow reading, without a window: which article, its steps at the set
// pace, where the clock stands, and every move the reader can make. The window asks it what
// to show; the clock, not the window's timer, says which step is due.
//
// With a reading log (reading/ReadingLog.h), each visit of an article is told to it
// (TReadingVisits), and an article read for the first time begins at the log's start offset.
class TStepReading {
public:
    // `source`, the host's, gives each article's lines when the list carries none
    // (reading/ArticleSource.h).
    TStepReading(const TArticleDTOList &articles, TFlashSettings &settings,
                 TPaceClock::TNow now = {}, IReadingLog *log = nullptr,
                 IArticleSource *source = nullptr);

    int ArticleCount() const { return FArticles.Count(); }
    int ArticleIndex() const { return FArticle; }
    const TArticleDTO &Article() const { return FArticles.At(FArticle); }
    const TPaceSchedule &Schedule() const { return FSchedule; }
    const TFlashSettings &Settings() const { return FSettings; }

    // The step due now (-1 for an article without text).
    int StepIndex() const { return FSchedule.StepAt(PositionMs()); }
    qint64 PositionMs() const;
    bool IsPaused() const { return FClock.IsPaused(); }
    // The clock has passed the article's last step.
    bool IsFinished() const;
    // Milliseconds until the next step is due, measured on the clock; -1 when none is.
    qint64 MsToNextStep() const;
    // Counted characters read so far in the article (the steps before the one due).
    int CharsDone() const;
    // Time spent reading, pauses left out, over the whole reading.
    qint64 ReadingMs() const { return FReadingTime.PositionMs(); }
    // Once the clock has passed the article's end, the reading stops there and the article's
    // result is kept (once for each time the end is reached); the window calls this whenever
    // it looks at the clock. Returns the result while the article stands at its end.
    const std::optional<TArticleEnd> &StopAtEnd();

    // Runs the clock; at an article's end, reads the article again from its start.
    void Play();
    void Pause();
    void TogglePause();
    void NextStep();
    void PreviousStep();
    void SentenceStart();
    void ArticleStart();
    // Opens an article of the list (0-based, kept within the list) at its start, or where the
    // reading log says the first time.
    void OpenArticle(int index);
    // The window shows the step due now to the reader (for the reading log).
    void NoteShown();
    // The window closes: the visit of the article on screen is over.
    void Leave();

    // Pace and layout changes, kept in the settings; the place in the article is kept.
    void ChangeRate(int delta);
    void ChangeWordsPerStep(int delta);
    void ChangeLineCount(int delta);
    void ToggleMode();
    void ChangeFontSize(int delta) { FSettings.SetFontSize(FSettings.FontSize() + delta); }
    void ToggleBeep() { FSettings.SetBeepOnRefresh(!FSettings.BeepOnRefresh()); }

private:
    void Build();
    void GoToStep(int index);
    int Cpm() const;

    const TReadingArticles FArticles;
    TFlashSettings &FSettings;
    TWordCutter FCutter;
    TPaceSchedule FSchedule;
    TPaceClock FClock;
    TPaceClock FReadingTime;
    TReadingTally FTally;
    TReadingVisits FVisits;
    std::optional<TArticleEnd> FEnd; // the result, while the article stands at its end
    int FArticle = 0;
};
