#pragma once

// An extension of the reader-module contract (ReaderService.h): the record of what was read,
// and where each article's reading begins (to go on where the last reading stopped).
//
// A module offers it by exporting the C name "AttachReadingLog" (TAttachReadingLog). The host
// resolves that name after loading the module and before calling GetInstance; when the module
// exports it, the host calls it once with the host's log object, then goes on exactly as
// ReaderService.h says. A module without the name sees exactly the calls of ReaderService.h,
// in their order, and reads as before: no record, no message, every article from its start.
//
// The log belongs to the host. The module uses it only during the next RunReading and forgets
// it before RunReading returns (so after GetConfig it holds nothing of the host, as before).
// Articles are named by their place in the list handed to RunReading (0 is the first); no Id
// crosses.

#include <QDateTime>

// One visit of one article in a reading: from the first step shown to the moment the reader
// left it (its end reached, another article chosen, the window closed).
struct TArticleReading {
    int Article = 0;       // the article's place in the list handed to RunReading (0-based)
    QDateTime Started;     // when the visit's first step was shown (local time)
    qint64 Characters = 0; // counted as the library counts them (CountWords), from the visit's
                           // first step up to and including the last step shown
    qint64 ActiveMilliseconds = 0; // time the steps were running: pauses, the end panel and
                                   // any question excluded
    int PaceSet = 0;               // the pace set when the visit ended, in 字/分钟
    bool ReadToEnd = false;        // the article's last step was shown
    int StopOffset = 0;            // where the first unread step begins, as an index into the
                        // article's lines joined with '\n'; its length once read to the end
};

class IReadingLog {
public:
    // Where the reading of the article begins the first time the reading comes to it: an index
    // into its lines joined with '\n' (0 is the start). The module begins with the step that
    // holds that character (one between steps, on a blank line, goes with the step before); an
    // index outside the text reads as 0, and so does its length (where a reading to the end
    // stopped). Asked whenever the reading opens the article, until its first visit.
    virtual int StartOffset(int article) const = 0;
    // A visit is over. Called once per visit in which at least one step was shown, and never
    // for a visit with nothing shown.
    virtual void ArticleRead(const TArticleReading &reading) = 0;

protected:
    ~IReadingLog() = default; // the host's object; never freed through this interface
};

extern "C" {
using TAttachReadingLog = void (*)(IReadingLog *log);
}
inline constexpr const char *ReadingLogEntryPointName = "AttachReadingLog";
