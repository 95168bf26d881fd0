#pragma once

#include "PaceSchedule.h"
#include "reading/ReadingLog.h"

#include <QSet>
#include <QStringList>

#include <optional>

// The visits of the articles of one reading, told to the host's reading log
// (reading/ReadingLog.h) as they end. Both reading windows keep one and tell it what the reader
// sees; without a log it keeps nothing and tells no one.
//
// A visit begins with the first step shown on screen and ends when the article's end is
// reached, the reader goes to another article or the window closes. It holds the stretch of
// the article read, by counted characters and by offsets into the stored text, so a new cut of
// the steps (another pace, step size or page width) changes nothing of it: from the earliest
// step shown to the furthest, both included. Its active time is the window's reading time
// (pauses and the end-of-article result left out) from its first step to its end.
//
// Once the reader has left an article, the next visit begins only after Reopen (an article
// opened, or read again from its end). At an article's end the visit is over, and going back
// from the result to its last step reads nothing new: a visit begins again with another step.
class TReadingVisits {
public:
    explicit TReadingVisits(IReadingLog *log = nullptr) : FLog(log) {}
    bool IsLogging() const { return FLog != nullptr; }

    // The step an article opened now begins with: the one holding the log's start offset the
    // first time the reading reads the article, else its first.
    int FirstStep(int article, const TPaceSchedule &schedule, const QStringList &lines) const;
    // The article was opened or is read again from its start: the next step shown begins a
    // visit.
    void Reopen() { FClosed = FAtEnd = false; }
    // The step is on screen now; readingMs is the window's reading time.
    void StepShown(int article, const QStringList &lines, const TPaceSchedule &schedule, int step,
                   qint64 readingMs);
    // The article's end was reached: every step up to its last counts as shown, and the
    // visit is over.
    void Finished(const TPaceSchedule &schedule, qint64 readingMs, int cpm);
    // The reader leaves the article before its end (another article, the window closed).
    void Left(qint64 readingMs, int cpm);

private:
    struct TVisit {
        TArticleReading Reading;
        qint64 StartMs = 0;   // reading time at the first step
        qint64 FromChars = 0; // counted characters before the earliest step shown
        qint64 ToChars = 0;   // counted characters up to the end of the furthest step shown
        int TextLength = 0;
    };
    void Send(qint64 readingMs, int cpm);

    IReadingLog *FLog;
    QSet<int> FBegun; // articles with a visit in this reading
    std::optional<TVisit> FVisit;
    bool FClosed = true; // no visit begins until Reopen
    bool FAtEnd = false; // the article's end was reached: its last step begins no visit
};
