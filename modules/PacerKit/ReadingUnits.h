#pragma once

#include "WordCutter.h"

#include <QList>
#include <QString>

// A piece of a paragraph that a follow-reading step never splits: a word with the marks that
// stay with it.
struct TReadingUnit {
    QString Text;
    int Words = 0;      // 1 for a unit that holds a word or number, 0 for marks alone
    int Characters = 0; // its Chinese characters, and one per ASCII word or number
    bool EndsSentence = false;
    bool EndsClause = false;
};

// The units of a paragraph, in order: joined they give the paragraph back. A unit boundary
// follows the rules of Chinese line breaking (避头尾): no unit starts with a closing mark
// (，。、；：？！）》」』”’ …) nor ends with an opening one (（《「『“‘), so quotes and brackets
// stay with the words they enclose; white space stays with the unit before it; a run of
// letters, digits and ASCII signs without a space (a path, an address, a hyphenated term,
// "-v") is one unit; an ellipsis or dash stays with what it follows, a middle dot in a name
// joins both sides. A unit ends a sentence or clause when the marks after its last word hold
// such a mark (“你好。” ends a sentence).
QList<TReadingUnit> MakeReadingUnits(const QString &paragraph, const TWordCutter &cutter);

// A mark that may not start a line (避头尾): a closing bracket or quote, or a mark that closes
// a clause or sentence (，。、；：？！ and their ASCII and half-width forms, ％ ℃ … — and the
// like).
bool IsClosingMark(QChar c);
