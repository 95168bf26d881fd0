#pragma once

#include "PaceSchedule.h"
#include "WordCutter.h"

#include <QStringList>

// How follow reading cuts an article into steps.
struct TFollowOptions {
    int WordsPerStep = 5;      // words (or characters) a step shows at most
    int LinesPerStep = 1;      // lines a step is laid out in
    bool ByCharacters = false; // step by characters instead of words
};

// The steps of follow reading for an article given as its stored lines, timed at cpm
// characters a minute.
//
// The lines are read as paragraphs (ArticleParagraphs: hard-wrapped lines joined).
// Each paragraph is cut into units (MakeReadingUnits): words with the marks that stay with
// them, so no step begins with "，" or ends with "“", and joined the steps give the text in
// its order. A step never splits a unit: it takes up to WordsPerStep words (by characters:
// up to WordsPerStep characters, a word counting its characters), fewer when the next word
// would overfill it, and a word longer than a step is a step of its own. It ends early after
// a sentence end (。！？； and their ASCII and half-width forms) and at the end of a paragraph.
// Its marks and long Latin words give a step more time (TPaceWeights), taken from the other
// steps. A phrase (up to the next clause or sentence end) longer than a step is shared
// out in steps of about equal size rather than cut at WordsPerStep with a remnant left over.
// A step that holds half its words already also ends at a clause mark (，、：), so a line of
// verse or a phrase stays together; a short last word of a sentence (two characters at most)
// joins the step before it rather than standing alone. A step of several lines takes as many
// of them as its words need, a line holding a full step's share (10 words over 3 lines: up to
// 4 a line), so a short step is one line, not a narrow column; its lines are split between
// units where they come out about equally long.
// Blank paragraphs and steps without a counted character give no step. A counted character
// that no step shows (a paragraph's indent of full-width spaces) is counted with the step after
// it, so the steps add up to the library's count of the article and it takes its full time.
TPaceSchedule BuildFollowSchedule(const QStringList &lines, const TFollowOptions &options,
                                  const TWordCutter &cutter, int cpm,
                                  const TPaceWeights &weights = {});
