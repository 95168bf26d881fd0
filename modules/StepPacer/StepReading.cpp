/*
 * Keeps one follow reading as a schedule of timed steps and two pausable clocks: FClock is the
 * place in the article and is moved by every navigation, while FReadingTime is only resumed and
 * paused, so it measures time spent reading. The step shown is always the one the schedule says is
 * due at FClock's position, so each move only sets that position. Layout changes rebuild the
 * schedule through Build and find the place again by counted characters; a rate change retimes the
 * same steps and keeps the share of the current step already shown. FVisits and FTally are told of
 * each start, view, leave and end so the log and the results follow the reading.
 */
#include "StepReading.h"

#include "modules/PacerKit/PaceScale.h"

#include <algorithm>

// An empty now function leaves both clocks on their default time source. For an empty list nothing
// is built, which is why the methods below check FArticles.IsEmpty before they reach Article().
TStepReading::TStepReading(const TArticleDTOList &articles, TFlashSettings &settings,
                           TPaceClock::TNow now, IReadingLog *log, IArticleSource *source)
    : FArticles(articles, source), FSettings(settings),
      FClock(now ? TPaceClock(now) : TPaceClock()),
      FReadingTime(now ? TPaceClock(now) : TPaceClock()), FVisits(log) {
    if (!FArticles.IsEmpty()) {
        Build();
        FVisits.Reopen();
        // FirstStep gives the step to begin on; GoToStep clamps whatever it returns into the
        // schedule.
        GoToStep(FVisits.FirstStep(FArticle, FSchedule, Article().Lines));
    }
}

int TStepReading::Cpm() const {
    return PaceCpm(FSettings.Rate());
}

qint64 TStepReading::PositionMs() const {
    // Clamped so that a clock running on past the last step reports the end and not beyond it.
    return std::min(FClock.PositionMs(), FSchedule.TotalMs());
}

bool TStepReading::IsFinished() const {
    return FClock.PositionMs() >= FSchedule.TotalMs();
}

qint64 TStepReading::MsToNextStep() const {
    const int index = StepIndex();
    if (index < 0 || IsFinished()) {
        return -1;
    }
    // The last step lasts until the article's total; e.g. with steps starting at 0, 400 and 900 ms
    // and a total of 1300, at 1000 ms the wait is 300.
    const qint64 next = index + 1 < FSchedule.Steps.size() ? FSchedule.Steps[index + 1].StartMs
                                                           : FSchedule.TotalMs();
    return std::max<qint64>(0, next - FClock.PositionMs());
}

int TStepReading::CharsDone() const {
    // Past the end, all of the article's characters count as read, not only those before the last
    // step.
    if (IsFinished()) {
        return FSchedule.TotalChars();
    }
    const int index = StepIndex();
    return index < 0 ? 0 : FSchedule.Steps[index].CharsBefore;
}

const std::optional<TArticleEnd> &TStepReading::StopAtEnd() {
    // FEnd is cleared whenever the clock stands before the end, so each new arrival at the end
    // makes a new result, and repeated calls at the end return the same one.
    if (FArticles.IsEmpty() || !IsFinished()) {
        FEnd.reset();
    } else if (!FEnd) {
        // Pausing first stops both clocks, so the ReadingMs given to the log and the tally is the
        // time at the end.
        Pause();
        FVisits.Finished(FSchedule, ReadingMs(), Cpm());
        FEnd = FTally.FinishArticle(FArticle, ArticleCount(), FSchedule.TotalChars(), ReadingMs());
    }
    return FEnd;
}

void TStepReading::Play() {
    if (FArticles.IsEmpty() || FSchedule.IsEmpty()) {
        return;
    }
    // Playing at the end reads again: the clock goes back to the first step, the tally times the
    // article from now and the visit is reopened.
    if (IsFinished()) {
        FClock.SetPositionMs(0);
        FTally.StartArticle(ReadingMs()); // read again: its time starts anew
        FVisits.Reopen();
    }
    // Both clocks run and stop together, so ReadingMs grows only while the article is played.
    FClock.Resume();
    FReadingTime.Resume();
}

void TStepReading::Pause() {
    FClock.Pause();
    FReadingTime.Pause();
}

void TStepReading::TogglePause() {
    if (IsPaused()) {
        Play();
    } else {
        Pause();
    }
}

void TStepReading::GoToStep(int index) {
    if (FSchedule.IsEmpty()) {
        return;
    }
    // Out-of-range indexes land on the first or last step, e.g. -1 from PreviousStep on the first
    // step stays on step 0.
    index = std::clamp(index, 0, static_cast<int>(FSchedule.Steps.size()) - 1);
    FClock.SetPositionMs(FSchedule.Steps[index].StartMs);
}

void TStepReading::NextStep() {
    if (!IsFinished()) {
        // On the last step there is no next start, so the clock jumps to the total and the article
        // counts as finished.
        if (StepIndex() + 1 >= FSchedule.Steps.size()) {
            FClock.SetPositionMs(FSchedule.TotalMs());
        } else {
            GoToStep(StepIndex() + 1);
        }
    }
}

void TStepReading::PreviousStep() {
    // From the end, back goes to the last step itself rather than the one before it.
    GoToStep(IsFinished() ? static_cast<int>(FSchedule.Steps.size()) - 1 : StepIndex() - 1);
}

void TStepReading::SentenceStart() {
    // At the end the sentence is that of the last step; index is negative only when no step is
    // due.
    const int index = IsFinished() ? static_cast<int>(FSchedule.Steps.size()) - 1 : StepIndex();
    if (index >= 0) {
        GoToStep(FSchedule.Steps[index].SentenceStart);
    }
}

void TStepReading::ArticleStart() {
    // Unlike Play this only moves the clock; a reading paused at its end stays paused.
    if (IsFinished()) {
        FTally.StartArticle(ReadingMs()); // read again from the end: its time starts anew
        FVisits.Reopen();
    }
    FClock.SetPositionMs(0);
}

void TStepReading::OpenArticle(int index) {
    if (FArticles.IsEmpty()) {
        return;
    }
    // The visit of the article being left is closed with its reading time before FArticle changes.
    FVisits.Left(ReadingMs(), Cpm());
    FArticle = std::clamp(index, 0, ArticleCount() - 1);
    // The new schedule must be built before FirstStep and GoToStep look into it; FEnd is cleared
    // last so StopAtEnd can report this article's own end.
    Build();
    FClock.SetPositionMs(0);
    FVisits.Reopen();
    GoToStep(FVisits.FirstStep(FArticle, FSchedule, Article().Lines));
    FTally.StartArticle(ReadingMs());
    FEnd.reset();
}

void TStepReading::NoteShown() {
    if (!FArticles.IsEmpty() && !IsFinished()) {
        FVisits.StepShown(FArticle, Article().Lines, FSchedule, StepIndex(), ReadingMs());
    }
}

void TStepReading::Leave() {
    FVisits.Left(ReadingMs(), Cpm());
}

void TStepReading::Build() {
    // Every setting that shapes the steps goes into the options; the rate goes in as characters
    // per minute.
    const TFollowOptions options{FSettings.ExtractWordCount(), FSettings.LineCount(),
                                 FSettings.Mode() == TFlashSettings::ByCharacters};
    FSchedule =
        BuildFollowSchedule(Article().Lines, options, FCutter, Cpm(), FSettings.PaceWeights());
}

void TStepReading::ChangeRate(int delta) {
    // ClampPaceStep keeps the rate on its scale; at a limit the step is unchanged and nothing is
    // retimed.
    const int step = ClampPaceStep(FSettings.Rate() + delta);
    if (step == FSettings.Rate()) {
        return;
    }
    // Keep the place: the same step, the same share of it already shown.
    const qint64 position = FClock.PositionMs();
    const int index = StepIndex();
    double share = 0;
    // E.g. a step starting at 2000 ms lasting 800, with the clock at 2200, gives a share of 0.25;
    // retimed to start at 1500 and last 600, the clock is set to 1650.
    if (index >= 0 && !IsFinished() && FSchedule.Steps[index].DurationMs > 0) {
        share = double(position - FSchedule.Steps[index].StartMs) /
                double(FSchedule.Steps[index].DurationMs);
    }
    // Read before SetRate and Retime, while the old times still apply; Retime keeps the same
    // steps, so index still names the same words.
    const bool finished = IsFinished();
    FSettings.SetRate(step);
    FSchedule.Retime(PaceCpm(step));
    if (finished) {
        FClock.SetPositionMs(FSchedule.TotalMs());
    } else if (index >= 0) {
        const TPaceStep &now = FSchedule.Steps[index];
        FClock.SetPositionMs(now.StartMs + qint64(share * double(now.DurationMs)));
    }
}

namespace {

// The step that holds the counted character at chars into the article.
int StepHolding(const TPaceSchedule &schedule, int chars) {
    // Searches from the last step back for the last one starting at or before chars; e.g.
    // CharsBefore of 0, 12 and 25 with chars 20 gives step 1.
    for (qsizetype i = schedule.Steps.size() - 1; i >= 0; --i) {
        if (schedule.Steps[i].CharsBefore <= chars) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace

void TStepReading::ChangeWordsPerStep(int delta) {
    // The setter may keep the count within its range; if it stays as it was, nothing is rebuilt
    // and the place is untouched.
    const int before = FSettings.ExtractWordCount();
    FSettings.SetExtractWordCount(before + delta);
    if (FSettings.ExtractWordCount() != before) {
        // CharsDone is read on the old steps, before Build, and found again in the new ones.
        const int chars = CharsDone();
        Build();
        GoToStep(StepHolding(FSchedule, chars));
    }
}

void TStepReading::ChangeLineCount(int delta) {
    const int before = FSettings.LineCount();
    FSettings.SetLineCount(before + delta);
    if (FSettings.LineCount() != before) {
        const int chars = CharsDone();
        Build();
        GoToStep(StepHolding(FSchedule, chars));
    }
}

void TStepReading::ToggleMode() {
    // Unlike the count changes, switching mode always rebuilds the schedule.
    const int chars = CharsDone();
    FSettings.SetMode(FSettings.Mode() == TFlashSettings::ByWords ? TFlashSettings::ByCharacters
                                                                  : TFlashSettings::ByWords);
    Build();
    GoToStep(StepHolding(FSchedule, chars));
}
