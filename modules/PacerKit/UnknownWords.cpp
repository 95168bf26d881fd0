#include "UnknownWords.h"

#include "WordTable.h"

#include <algorithm>

namespace {

enum TState { B, M, E, S };

// The states each state may follow.
constexpr int Previous[4][2] = {{E, S}, {M, B}, {B, M}, {S, E}};
// The model's states in the order of their letters, which decides a tie as jieba's does.
constexpr int LetterRank[4] = {0, 2, 1, 3}; // B < E < M < S

bool IsModelled(QChar c) {
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FD5;
}

double Emission(QChar c, int state) {
    const char16_t *end = UnknownChars + UnknownCharCount;
    const char16_t *found = std::lower_bound(UnknownChars, end, c.unicode());
    return found != end && *found == c.unicode()
               ? UnknownEmission[4 * (found - UnknownChars) + state]
               : UnknownNever;
}

// Whether (score a, state a) beats (score b, state b): the higher score, on a tie the later
// letter.
bool Beats(double a, int stateA, double b, int stateB) {
    return a > b || (a == b && LetterRank[stateA] > LetterRank[stateB]);
}

} // namespace

void TUnknownWords::Cut(QStringView run, std::vector<int> &lengths) {
    qsizetype at = 0;
    while (at < run.size()) {
        qsizetype end = at;
        while (end < run.size() && IsModelled(run.at(end))) {
            ++end;
        }
        if (end > at) {
            CutModelled(run.mid(at, end - at), lengths);
            at = end;
            continue;
        }
        const int length =
            run.at(at).isHighSurrogate() && at + 1 < run.size() && run.at(at + 1).isLowSurrogate()
                ? 2
                : 1;
        lengths.push_back(length);
        at += length;
    }
}

void TUnknownWords::CutModelled(QStringView run, std::vector<int> &lengths) {
    const auto size = static_cast<int>(run.size());
    FScore.assign(4 * size, 0);
    FFrom.assign(4 * size, 0);
    for (int state = 0; state < 4; ++state) {
        FScore[state] = UnknownStart[state] + Emission(run.at(0), state);
    }
    for (int t = 1; t < size; ++t) {
        for (int state = 0; state < 4; ++state) {
            const double emission = Emission(run.at(t), state);
            double best = 0;
            int from = -1;
            for (const int previous : Previous[state]) {
                const double score =
                    FScore[4 * (t - 1) + previous] + UnknownTransition[previous][state] + emission;
                if (from < 0 || Beats(score, previous, best, from)) {
                    best = score;
                    from = previous;
                }
            }
            FScore[4 * t + state] = best;
            FFrom[4 * t + state] = static_cast<signed char>(from);
        }
    }
    // The run ends a word: its last state is E or S.
    int state = Beats(FScore[4 * (size - 1) + S], S, FScore[4 * (size - 1) + E], E) ? S : E;
    std::vector<signed char> states(size);
    for (int t = size - 1; t >= 0; --t) {
        states[t] = static_cast<signed char>(state);
        state = FFrom[4 * t + state];
    }
    // A word ends at each E or S; what is left after the last one is a word too.
    int begin = 0;
    for (int t = 0; t < size; ++t) {
        if (states[t] == B) {
            begin = t;
        } else if (states[t] == E || states[t] == S) {
            const int start = states[t] == S ? t : begin;
            lengths.push_back(t + 1 - start);
            begin = t + 1;
        }
    }
    if (begin < size) {
        lengths.push_back(size - begin);
    }
}
