#pragma once

#include "UnknownWords.h"

#include <QStringView>
#include <vector>

// Cuts a run of Chinese characters into words by the word table (WordTable.h): of all the
// ways to cut the run into words of the table, the one whose word frequencies give the
// highest product (the cheapest path over the graph of the words that start at each
// character). A character that starts no word of the table is a word of its own, so an
// unknown run is cut into single characters only where no longer word covers it; a stretch
// of such single characters that is no word itself goes to the model of unknown words
// (TUnknownWords), which finds names and new words in it, as jieba's default mode does.
// One instance is not for use by two threads at once (it reuses its buffers).
class TChineseWords {
public:
    // The lengths (in UTF-16 units) of the words of run, in order; they add up to its size.
    const std::vector<int> &Cut(QStringView run);

private:
    void AppendSingles(QStringView run, int from, int to);
    TUnknownWords FUnknown;
    std::vector<int> FBest;   // the cheapest cost of the rest of the run from each position
    std::vector<int> FLength; // the length of the first word of that cheapest path
    std::vector<int> FWords;
};
