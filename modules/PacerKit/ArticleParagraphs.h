#pragma once

#include <QStringList>

// The paragraphs of an article as both readings lay it out, from its stored lines.
//
// Many plain texts are hard-wrapped: their lines were broken at a fixed width inside
// sentences and words. A stored line is joined with the next when the break is such a wrap:
//   - the text has a usual full line length (most of its long lines end near one width, at
//     least 16 Chinese characters wide), judged from its own line lengths;
//   - the line reaches that length: the next line's first word would not have fitted on it;
//   - the line does not end a sentence (。！？；… and their ASCII forms, also before a closing
//     quote or bracket), unless the text marks its paragraphs otherwise (blank lines between
//     them, or full-width indents): then only those marks end a paragraph;
//   - the next line is not blank and does not start a paragraph: no full-width indent, no
//     deeper indent than the line's (but for the hanging indent of a list item or option
//     continued), no list mark (1.  （一）  一、  ①  -  •) and no heading
//     (第一章, #, a line of capitals).
// Chinese joins without a space, Latin with one (a Latin word beside a Chinese character too,
// as mixed text is usually written); a hyphen ending a Latin line stays and joins
// the word without a space ("non-free"). Spaces around the joint are dropped, nothing counted
// is: the library's count of the article is the count of its paragraphs. Verse (short lines,
// ending in marks) and texts of one paragraph a line come back as they are.
QStringList ArticleParagraphs(const QStringList &lines);

// Where the characters of a text made from an article (a paragraph, a laid-out line) stand in
// the article's stored lines joined with '\n': from At on, the text's characters are the stored
// text's from Offset on, one for one, up to the next piece. A space put in at a joint stands
// where the wrapped line ended. Offsets into the stored text are what a reading log keeps, so a
// reading begins where the last one stopped whatever the window's width or the step's size.
struct TSourcePiece {
    int At = 0;
    int Offset = 0;
};
using TSourceMap = QList<TSourcePiece>;
// The stored offset of the text's character at `at` (an empty map: `at` itself).
int SourceOffset(const TSourceMap &map, int at);
// The map of the text from `from` on.
TSourceMap SourceSlice(const TSourceMap &map, int from);
// The length of the article's stored lines joined with '\n'.
int JoinedLength(const QStringList &lines);

struct TArticleParagraph {
    QString Text;
    TSourceMap Sources;
};
// The paragraphs of ArticleParagraphs, each with where its characters stand.
QList<TArticleParagraph> ArticleParagraphSources(const QStringList &lines);
