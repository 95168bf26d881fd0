#include "ChineseWords.h"

#include "WordTable.h"

#include <algorithm>
#include <climits>

namespace {

// The child of node labelled c, or -1.
int Child(int node, char16_t c) {
    const char16_t *first = WordTrieLabel + WordTrieFirstChild[node];
    const char16_t *last = WordTrieLabel + WordTrieFirstChild[node + 1];
    const char16_t *found = std::lower_bound(first, last, c);
    return found != last && *found == c ? static_cast<int>(found - WordTrieLabel) : -1;
}

// Whether text is a word of the table.
bool IsWord(QStringView text) {
    int node = 0;
    for (const QChar c : text) {
        node = Child(node, c.unicode());
        if (node < 0) {
            return false;
        }
    }
    return WordTrieCost[node] != WordTrieNoWord;
}

int CharLength(QStringView run, qsizetype at) {
    return run.at(at).isHighSurrogate() && at + 1 < run.size() && run.at(at + 1).isLowSurrogate()
               ? 2
               : 1;
}

} // namespace

const std::vector<int> &TChineseWords::Cut(QStringView run) {
    const auto size = static_cast<int>(run.size());
    FBest.assign(size + 1, INT_MAX);
    FLength.assign(size + 1, 0);
    FBest[size] = 0;
    // From the end: the cheapest way to cut the rest of the run from each position.
    for (int at = size - 1; at >= 0; --at) {
        if (run.at(at).isLowSurrogate() && at > 0 && run.at(at - 1).isHighSurrogate()) {
            continue; // inside a character
        }
        int node = 0;
        for (int end = at; end < size; ++end) {
            node = Child(node, run.at(end).unicode());
            if (node < 0) {
                break;
            }
            const int cost = WordTrieCost[node];
            if (cost != WordTrieNoWord && FBest[end + 1] != INT_MAX &&
                cost + FBest[end + 1] <= FBest[at]) {
                // On a tie the longer word wins.
                FBest[at] = cost + FBest[end + 1];
                FLength[at] = end + 1 - at;
            }
        }
        if (FLength[at] == 0) {
            const int length = CharLength(run, at);
            FBest[at] = WordUnknownCost + FBest[at + length];
            FLength[at] = length;
        }
    }
    FWords.clear();
    // Single characters in a row wait: together they may be a word the list lacks.
    int singles = -1;
    for (int at = 0; at < size; at += FLength[at]) {
        if (FLength[at] == CharLength(run, at)) {
            if (singles < 0) {
                singles = at;
            }
            continue;
        }
        AppendSingles(run, singles, at);
        singles = -1;
        FWords.push_back(FLength[at]);
    }
    AppendSingles(run, singles, size);
    return FWords;
}

void TChineseWords::AppendSingles(QStringView run, int from, int to) {
    if (from < 0 || from >= to) {
        return;
    }
    const QStringView singles = run.mid(from, to - from);
    if (singles.size() > CharLength(singles, 0) && !IsWord(singles)) {
        FUnknown.Cut(singles, FWords);
        return;
    }
    for (qsizetype at = 0; at < singles.size(); at += CharLength(singles, at)) {
        FWords.push_back(CharLength(singles, at));
    }
}
