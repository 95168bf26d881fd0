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
