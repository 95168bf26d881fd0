/*
 * One TReadingVisits holds at most one open visit at a time. StepShown opens it on the first step
 * shown after Reopen and widens its character range on later steps. Finished and Left close it
 * through Send, which hands a TArticleReading to the log and drops the visit. FBegun limits
 * FirstStep's resume from the log's start offset to an article's first visit in this reading.
 */
#include "ReadingVisits.h"

#include "ArticleParagraphs.h"

#include <algorithm>

int TReadingVisits::FirstStep(int article, const TPaceSchedule &schedule,
                              const QStringList &lines) const {
    // With no log, or an article already visited in this reading, the article opens at step 0
    // instead of the logged offset.
    if (FLog == nullptr || FBegun.contains(article)) {
        return 0;
    }
    return schedule.StepAtOffset(FLog->StartOffset(article), JoinedLength(lines));
}

void TReadingVisits::StepShown(int article, const QStringList &lines, const TPaceSchedule &schedule,
                               int step, qint64 readingMs) {
    if (FLog == nullptr || FClosed || step < 0 || step >= schedule.Steps.size()) {
        return;
    }
    const TPaceStep &shown = schedule.Steps.at(step);
    const bool last = step + 1 == schedule.Steps.size();
    // Once Finished has run, showing the last step again records nothing; any other step clears
    // FAtEnd and may start a new visit.
    if (FAtEnd && last) {
        return;
    }
    FAtEnd = false;
    if (!FVisit) {
        FVisit.emplace();
        FVisit->Reading.Article = article;
        FVisit->Reading.Started = QDateTime::currentDateTime();
        FVisit->StartMs = readingMs;
        FVisit->FromChars = shown.CharsBefore;
        FVisit->ToChars = shown.CharsBefore;
        FVisit->TextLength = JoinedLength(lines);
        FBegun.insert(article);
    }
    TVisit &visit = *FVisit;
    visit.FromChars = std::min<qint64>(visit.FromChars, shown.CharsBefore);
    const qint64 to = shown.CharsBefore + shown.Chars;
    // The stop offset moves only when reading reaches further, or when the last step is first
    // reached. Example: CharsBefore 100 and Chars 20 give to = 120, and StopOffset becomes the
    // next step's Offset.
    if (to > visit.ToChars || (last && !visit.Reading.ReadToEnd)) {
        visit.ToChars = std::max(visit.ToChars, to);
        visit.Reading.ReadToEnd = last;
        visit.Reading.StopOffset = last ? visit.TextLength : schedule.Steps.at(step + 1).Offset;
    }
}

void TReadingVisits::Finished(const TPaceSchedule &schedule, qint64 readingMs, int cpm) {
    if (FVisit && !schedule.IsEmpty()) {
        // The empty line list is only read when a visit is created, and a visit already exists
        // here.
        StepShown(FVisit->Reading.Article, {}, schedule,
                  static_cast<int>(schedule.Steps.size()) - 1, readingMs);
        Send(readingMs, cpm);
    }
    FAtEnd = true;
}

void TReadingVisits::Left(qint64 readingMs, int cpm) {
    if (FVisit) {
        Send(readingMs, cpm);
    }
    FClosed = true;
}

void TReadingVisits::Send(qint64 readingMs, int cpm) {
    TArticleReading reading = FVisit->Reading;
    reading.Characters = FVisit->ToChars - FVisit->FromChars;
    // The reading time can be lower than at the first step, so the result is clamped to zero.
    reading.ActiveMilliseconds = std::max<qint64>(0, readingMs - FVisit->StartMs);
    reading.PaceSet = cpm;
    // The visit is dropped before the log is told, so the next StepShown starts a fresh one.
    FVisit.reset();
    FLog->ArticleRead(reading);
}
