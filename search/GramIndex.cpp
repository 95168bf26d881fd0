#include "search/GramIndex.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <utility>
#include <vector>

namespace {

// A bigram's longer terms are checked anyway: the first few bigrams narrow well enough.
constexpr int BigramsPerTerm = 12;

// A word as a number: the field letter in the top byte, a unigram's unit or a bigram's two.
using TWordCode = quint64;

constexpr TWordCode UnigramFlag = TWordCode(1) << 32;

TWordCode FieldBits(char field) {
    return TWordCode(quint8(field)) << 40;
}

// Two hexadecimal digits of every byte, looked up rather than formatted.
struct THexTable {
    char16_t Digits[256][2];
    constexpr THexTable() : Digits() {
        constexpr char hex[] = "0123456789abcdef";
        for (int byte = 0; byte < 256; ++byte) {
            Digits[byte][0] = char16_t(hex[byte >> 4]);
            Digits[byte][1] = char16_t(hex[byte & 0xF]);
        }
    }
};
constexpr THexTable HexTable;

char16_t *WriteUnit(char16_t *out, char16_t unit) {
    const char16_t *high = HexTable.Digits[unit >> 8];
    const char16_t *low = HexTable.Digits[unit & 0xFF];
    out[0] = high[0];
    out[1] = high[1];
    out[2] = low[0];
    out[3] = low[1];
    return out + 4;
}

// The word of a code ("x9605", "x96058bfb") written at out; returns the end.
char16_t *WriteWord(char16_t *out, TWordCode code) {
    *out++ = char16_t(code >> 40);
    if (code & UnigramFlag) {
        return WriteUnit(out, char16_t(code & 0xFFFF));
    }
    out = WriteUnit(out, char16_t((code >> 16) & 0xFFFF));
    return WriteUnit(out, char16_t(code & 0xFFFF));
}

QString WordText(TWordCode code) {
    char16_t word[9];
    const char16_t *end = WriteWord(word, code);
    return QString::fromUtf16(word, end - word);
}

// The words a field must hold for a term to occur in it, joined by AND.
QString TermInField(char field, const QString &term) {
    std::vector<TWordCode> codes;
    const TWordCode fieldBits = FieldBits(field);
    if (term.size() == 1) {
        codes.push_back(fieldBits | UnigramFlag | term.at(0).unicode());
    } else {
        for (qsizetype i = 0; i + 1 < term.size(); ++i) {
            codes.push_back(fieldBits | (TWordCode(term.at(i).unicode()) << 16) |
                            term.at(i + 1).unicode());
        }
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        if (codes.size() > size_t(BigramsPerTerm)) {
            codes.resize(BigramsPerTerm);
        }
    }
    QStringList words;
    for (const TWordCode code : codes) {
        words.append(WordText(code));
    }
    return words.join(QStringLiteral(" AND "));
}

QString FieldLetters(TSearchScope scope) {
    switch (scope) {
    case TSearchScope::Title:
        return QStringLiteral("t");
    case TSearchScope::Author:
        return QStringLiteral("a");
    case TSearchScope::Text:
        return QStringLiteral("x");
    case TSearchScope::All:
        break;
    }
    return QStringLiteral("tax");
}

} // namespace

namespace GramIndex {

QString ArticleWords(const QString &foldedTitle, const QString &foldedAuthor,
                     const QString &foldedText) {
    // Buffers kept between calls: an import indexes thousands of articles.
    thread_local std::vector<quint32> bigrams;
    thread_local std::array<quint64, 65536 / 64> unigramBits{};
    thread_local std::u16string buffer;
    // A word is at most a letter and eight digits, and a space; a unit starts at most one
    // unigram and one bigram.
    buffer.resize(size_t(20 * (foldedTitle.size() + foldedAuthor.size() + foldedText.size())));
    char16_t *const start = buffer.data();
    char16_t *out = start;
    const auto beginWord = [&](char field) {
        if (out != start) {
            *out++ = u' ';
        }
        *out++ = char16_t(field);
    };
    // The fields in the order of their letters; in each, its bigrams, then its unigrams, each
    // in the order of their units. Bigrams are sorted, unigrams are marked in a bitmap of all
    // units and read off it in order (and the bitmap cleared again).
    const std::pair<char, const QString *> fields[] = {
        {'a', &foldedAuthor}, {'t', &foldedTitle}, {'x', &foldedText}};
    for (const auto &[field, folded] : fields) {
        const char16_t *units = reinterpret_cast<const char16_t *>(folded->utf16());
        const qsizetype size = folded->size();
        bigrams.clear();
        size_t lowWord = unigramBits.size();
        size_t highWord = 0;
        for (qsizetype i = 0; i < size; ++i) {
            if (IsTermSeparator(QChar(units[i]))) {
                continue;
            }
            const size_t word = units[i] / 64;
            unigramBits[word] |= quint64(1) << (units[i] % 64);
            lowWord = std::min(lowWord, word);
            highWord = std::max(highWord, word);
            if (i + 1 < size && !IsTermSeparator(QChar(units[i + 1]))) {
                bigrams.push_back(quint32(units[i]) << 16 | units[i + 1]);
            }
        }
        std::sort(bigrams.begin(), bigrams.end());
        bigrams.erase(std::unique(bigrams.begin(), bigrams.end()), bigrams.end());
        for (const quint32 bigram : bigrams) {
            beginWord(field);
            out = WriteUnit(WriteUnit(out, char16_t(bigram >> 16)), char16_t(bigram & 0xFFFF));
        }
        for (size_t word = lowWord; word <= highWord && word < unigramBits.size(); ++word) {
            for (quint64 bits = unigramBits[word]; bits != 0; bits &= bits - 1) {
                beginWord(field);
                out = WriteUnit(out, char16_t(word * 64 + size_t(std::countr_zero(bits))));
            }
            unigramBits[word] = 0;
        }
    }
    return QString::fromUtf16(start, out - start);
}

QString CandidateExpression(const TSearchQuery &query) {
    QStringList terms;
    const QString fields = FieldLetters(query.Scope());
    for (const QString &term : query.Terms()) {
        QStringList inFields;
        for (const QChar field : fields) {
            inFields.append(QLatin1Char('(') + TermInField(field.toLatin1(), term) +
                            QLatin1Char(')'));
        }
        terms.append(QLatin1Char('(') + inFields.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    return terms.join(QStringLiteral(" AND "));
}

bool CandidatesAreExact(const TSearchQuery &query) {
    return std::all_of(query.Terms().begin(), query.Terms().end(),
                       [](const QString &term) { return term.size() <= 2; });
}

} // namespace GramIndex
