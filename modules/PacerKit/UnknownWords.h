#pragma once

#include <QStringView>
#include <vector>

// Finds the words in a run of Chinese characters that the word list does not hold (names,
// new words: 金步国), by the hidden Markov model of the word table (WordTable.h): the likeliest
// sequence of states B, M, E, S (begins, middle, ends a word, single), as jieba does for a
// run its dictionary left in single characters. Characters outside U+4E00..U+9FD5 are words
// of their own. One instance is not for use by two threads at once.
class TUnknownWords {
public:
    // Appends the lengths (in UTF-16 units) of the words of run to lengths.
    void Cut(QStringView run, std::vector<int> &lengths);

private:
    void CutModelled(QStringView run, std::vector<int> &lengths);
    std::vector<double> FScore;
    std::vector<signed char> FFrom;
};
