#pragma once

#include "LineLayout.h"
#include "PaceSchedule.h"

class TWordCutter;

// What one step of line reading covers: whole lines, or a part of one line.
struct TLinePlace {
    int Line = 0;      // the first laid-out line of the step
    int LineCount = 1; // lines the step covers
    int From = 0;      // for a half line: where in the line the step begins
    int Length = -1;   // for a half line: its length; -1 is the whole line
};

// How line reading steps through the laid-out lines (the `layout` attribute).
enum class TLineStepUnit {
    Line = 0,     // one line a step (the default)
    HalfLine = 1, // half a line a step: the line is split where half its characters are read
    TwoLines = 2, // two lines a step
};
TLineStepUnit LineStepUnitOf(int layout); // other values read as Line

// The steps of line reading and where each is on the page.
struct TLineSchedule {
    TPaceSchedule Pace;
    QList<TLinePlace> Places; // one for each step of Pace
};

// The steps of a laid-out article at cpm characters a minute. A step of n characters is on
// screen about n / cpm minutes; its marks, its long Latin words and a paragraph's end give it
// more (weights), that time taken from the other steps (TPaceSchedule), so the whole article
// of N characters takes N / cpm minutes. Lines without a counted character (blank lines, a line of
// ASCII punctuation) are no step of their own: the pace skips them. A half line keeps the
// punctuation that follows its last word; with a word cutter it ends between two whole words
// (Chinese ones included: the reading units of follow reading), without one only ASCII words are
// kept whole.
TLineSchedule BuildLineSchedule(const QList<TLaidLine> &lines, TLineStepUnit unit, int cpm,
                                const TPaceWeights &weights = {},
                                const TWordCutter *cutter = nullptr);
