#pragma once

#include <QList>
#include <QString>

// One step of a paced reading: what is on screen from StartMs for DurationMs.
struct TPaceStep {
    qint64 StartMs = 0;
    qint64 DurationMs = 0;
    QString Text;               // the step's lines, joined by '\n'
    int Chars = 0;              // characters counted as the library counts them
    bool Rests = false;         // ends a sentence or paragraph: the next step starts a sentence
    bool EndsParagraph = false; // the last step of a paragraph: rests the longest
    int SentenceStart = 0;      // index of the first step of the sentence this step belongs to
    int CharsBefore = 0;        // counted characters of the steps before it
    int Offset = 0;             // where it begins in the article's stored lines joined with '\n'
};

// How long the reader dwells on what a step shows, in hundredths of one character's time:
// the rests after marks, graded so that a reader feels them, and the letters of a Latin word
// or number that take one character's time (the library counts a word one, whatever its
// length, but a long address is not read at a glance). The defaults were tried on real prose
// at 300, 600 and 1,500 characters a minute.
struct TPaceWeights {
    int CommaRest = 150;     // after ，、；： (and , ; : before a space or the end)
    int SentenceRest = 400;  // after 。！？… (and . ! ? before a space or the end)
    int ParagraphRest = 800; // at a paragraph's end, in place of its last mark's rest
    int LettersPerChar = 5;  // a Latin word of n letters weighs n / LettersPerChar, at least 1
};

// The steps of one article and their timing at a pace. A step weighs its counted characters,
// a Latin word by its length, plus the rests of the marks it shows (TPaceWeights); then every
// step is shortened in the same proportion so that the whole article of N characters takes
// exactly N / CPM minutes: the rests are taken from the other steps' time, never added to it.
// Start times come from the running sums, rounded once each, so no rounding error builds up.
class TPaceSchedule {
public:
    QList<TPaceStep> Steps;
    TPaceWeights Weights;

    // Sets StartMs and DurationMs of every step for the pace in characters a minute.
    void Retime(int cpm);
    int Cpm() const { return FCpm; }
    qint64 TotalMs() const { return FTotalMs; }
    int TotalChars() const;
    bool IsEmpty() const { return Steps.isEmpty(); }
    // The step on screen at ms into the article (clamped to the first and last step); -1 for
    // an empty schedule.
    int StepAt(qint64 ms) const;
    // The step that holds the character at offset into the article's stored lines joined with
    // '\n' (a character between steps, a blank line, goes with the step before it); 0 for an
    // offset outside the text of length textLength, or an empty schedule.
    int StepAtOffset(int offset, int textLength) const;
    // Fills SentenceStart and CharsBefore from the steps' Rests and Chars.
    void Link();
    // What a step weighs against the others, in characters' time (0 for a step that counts
    // nothing).
    double StepWeight(const TPaceStep &step) const;

private:
    int FCpm = 0;
    qint64 FTotalMs = 0;
};
