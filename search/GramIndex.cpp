#include "search/GramIndex.h"

#include <QStringList>

#include <algorithm>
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

void CollectWords(char field, const QString &folded, std::vector<TWordCode> &codes) {
    const TWordCode fieldBits = FieldBits(field);
    const char16_t *units = reinterpret_cast<const char16_t *>(folded.utf16());
    const qsizetype size = folded.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (IsTermSeparator(QChar(units[i]))) {
            continue;
        }
        codes.push_back(fieldBits | UnigramFlag | units[i]);
        if (i + 1 < size && !IsTermSeparator(QChar(units[i + 1]))) {
            codes.push_back(fieldBits | (TWordCode(units[i]) << 16) | units[i + 1]);
        }
    }
}

void AppendHex(QString &out, char16_t unit) {
    static const char digits[] = "0123456789abcdef";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += QLatin1Char(digits[(unit >> shift) & 0xF]);
    }
}

QString WordText(TWordCode code) {
    QString word;
    word += QLatin1Char(char(code >> 40));
    if (code & UnigramFlag) {
        AppendHex(word, char16_t(code & 0xFFFF));
    } else {
        AppendHex(word, char16_t((code >> 16) & 0xFFFF));
        AppendHex(word, char16_t(code & 0xFFFF));
    }
    return word;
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
    std::vector<TWordCode> codes;
    codes.reserve(size_t(2 * (foldedTitle.size() + foldedAuthor.size() + foldedText.size())));
    CollectWords('t', foldedTitle, codes);
    CollectWords('a', foldedAuthor, codes);
    CollectWords('x', foldedText, codes);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    QString words;
    words.reserve(qsizetype(codes.size() * 10));
    for (const TWordCode code : codes) {
        if (!words.isEmpty()) {
            words += QLatin1Char(' ');
        }
        words += WordText(code);
    }
    return words;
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
