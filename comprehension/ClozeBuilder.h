#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TWordCutter;

// One cloze question: a sentence of the article with one word taken out, and four words of
// the same length to choose from, the word among them.
struct TClozeQuestion {
    QString Sentence;      // the sentence as the article has it
    qsizetype BlankAt = 0; // where the word stands in Sentence
    QString Answer;        // the word taken out
    QStringList Choices;   // four distinct words, Answer among them
    int AnswerIndex = 0;   // Answer's place in Choices

    // The sentence with a blank in place of the word: one ＿ a character of the word.
    QString Prompt() const;
};

namespace Cloze {

inline constexpr int QuestionCount = 5;
// Fewer good questions than this make no check at all.
inline constexpr int MinQuestionCount = 3;
inline constexpr int ChoiceCount = 4;
// A sentence of this many characters (the library's count) reads well as a question; longer
// or shorter ones are taken only when the article has too few of these.
inline constexpr int ShortestSentence = 8;
inline constexpr int LongestSentence = 60;

// Up to QuestionCount questions from an article's stored lines, read as the readings read
// them (hard-wrapped lines joined into paragraphs), cut into sentences and words by the
// cutter the readings use. A blank is a word of two or more Chinese characters, never a
// number or a function word; its three other choices are words of the same length from the
// same article that do not stand in the sentence. Each sentence and each answer is used once.
// The seed decides which sentences and words are taken and where the answer stands, so the
// same seed gives the same questions. An article that gives fewer than MinQuestionCount
// gives none.
QList<TClozeQuestion> BuildQuestions(const QStringList &lines, quint32 seed,
                                     const TWordCutter &cutter);

// The sentences of one paragraph: cut after a sentence end (。！？… and ASCII . ! ? before a
// space, a Chinese character or the end), the closing marks after it kept; an end inside
// brackets (an aside) cuts nothing; spaces around a sentence dropped.
QStringList Sentences(const QString &paragraph);

// True for a word that may be blanked: two or more Chinese characters, not a numeral.
bool IsBlankableWord(const QString &word);

// The length of a word in characters (a surrogate pair is one).
int CharLength(const QString &word);

} // namespace Cloze
