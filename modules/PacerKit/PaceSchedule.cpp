#include "PaceSchedule.h"

#include <algorithm>
#include <cmath>

namespace {

enum class TMarkRest { None, Comma, Sentence };

bool IsAsciiAlnum(char16_t u) {
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// An ASCII mark rests only where it ends a clause or sentence: before a space, a Chinese
// character or the end, never inside "1,000", "3.14" or "debian.org".
bool EndsInContext(QStringView text, qsizetype at) {
    return at + 1 == text.size() || text.at(at + 1).isSpace() || text.at(at + 1).unicode() >= 0x80;
}

TMarkRest RestOfMark(QStringView text, qsizetype at) {
    static const QString sentence = QStringLiteral("。！？…｡．");
    static const QString comma = QStringLiteral("，、；：､");
    const QChar c = text.at(at);
    if (sentence.contains(c)) {
        return TMarkRest::Sentence;
    }
    if (comma.contains(c)) {
        return TMarkRest::Comma;
    }
    if ((c == u'.' || c == u'!' || c == u'?') && EndsInContext(text, at)) {
        return TMarkRest::Sentence;
    }
    if ((c == u',' || c == u';' || c == u':') && EndsInContext(text, at)) {
        return TMarkRest::Comma;
    }
    return TMarkRest::None;
}

// Marks that neither rest nor end a run of marks: closing quotes and brackets after a sentence
// end ("。”"), and white space.
bool IsNeutral(QChar c) {
    static const QString closing = QStringLiteral("”’）》」』】〉〕］｝\"')]}");
    return c.isSpace() || closing.contains(c);
}

int RestHundredths(TMarkRest rest, const TPaceWeights &weights) {
    switch (rest) {
    case TMarkRest::Comma:
        return weights.CommaRest;
    case TMarkRest::Sentence:
        return weights.SentenceRest;
    default:
        return 0;
    }
}

} // namespace

double TPaceSchedule::StepWeight(const TPaceStep &step) const {
    if (step.Chars <= 0) {
        return 0.0;
    }
    const QStringView text(step.Text);
    const double lettersPerChar = std::max(1, Weights.LettersPerChar);
    double latinExtra = 0; // a long word's time beyond the one it is counted
    int rests = 0;         // hundredths of a character's time
    int run = 0;           // the rest of the run of marks being read: it rests once, its longest
    qsizetype letters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsAsciiAlnum(text.at(i).unicode())) {
            ++letters;
            if (i + 1 == text.size() || !IsAsciiAlnum(text.at(i + 1).unicode())) {
                latinExtra += std::max(0.0, double(letters) / lettersPerChar - 1.0);
                letters = 0;
            }
        }
        const TMarkRest mark = RestOfMark(text, i);
        if (mark != TMarkRest::None) {
            run = std::max(run, RestHundredths(mark, Weights));
        } else if (!IsNeutral(text.at(i))) {
            rests += run;
            run = 0;
        }
    }
    // The paragraph's end rests the longest, in place of the rest of its last marks.
    rests += step.EndsParagraph ? std::max(run, Weights.ParagraphRest) : run;
    return step.Chars + latinExtra + std::max(0, rests) / 100.0;
}

void TPaceSchedule::Retime(int cpm) {
    FCpm = std::max(1, cpm);
    const int chars = TotalChars();
    double weight = 0;
    for (const TPaceStep &step : Steps) {
        weight += StepWeight(step);
    }
    FTotalMs = std::llround(chars * 60000.0 / FCpm);
    const double msPerWeight = weight > 0 ? FTotalMs / weight : 0.0;
    double sum = 0;
    for (TPaceStep &step : Steps) {
        step.StartMs = std::llround(sum * msPerWeight);
        sum += StepWeight(step);
    }
    for (qsizetype i = 0; i < Steps.size(); ++i) {
        const qint64 end = i + 1 < Steps.size() ? Steps[i + 1].StartMs : FTotalMs;
        Steps[i].DurationMs = end - Steps[i].StartMs;
    }
}

int TPaceSchedule::TotalChars() const {
    int chars = 0;
    for (const TPaceStep &step : Steps) {
        chars += step.Chars;
    }
    return chars;
}

int TPaceSchedule::StepAt(qint64 ms) const {
    if (Steps.isEmpty()) {
        return -1;
    }
    // The last step whose start is at or before ms.
    const auto after = std::upper_bound(Steps.cbegin(), Steps.cend(), ms,
                                        [](qint64 t, const TPaceStep &s) { return t < s.StartMs; });
    const auto index = static_cast<int>(after - Steps.cbegin()) - 1;
    return std::max(0, index);
}

int TPaceSchedule::StepAtOffset(int offset, int textLength) const {
    if (Steps.isEmpty() || offset < 0 || offset >= textLength) {
        return 0;
    }
    const auto after = std::upper_bound(Steps.cbegin(), Steps.cend(), offset,
                                        [](int o, const TPaceStep &s) { return o < s.Offset; });
    return std::max(0, static_cast<int>(after - Steps.cbegin()) - 1);
}

void TPaceSchedule::Link() {
    int sentenceStart = 0;
    int before = 0;
    for (qsizetype i = 0; i < Steps.size(); ++i) {
        Steps[i].SentenceStart = sentenceStart;
        Steps[i].CharsBefore = before;
        before += Steps[i].Chars;
        if (Steps[i].Rests) {
            sentenceStart = static_cast<int>(i + 1);
        }
    }
}
