#include "ReadingUnits.h"

#include "ReadingChars.h"

namespace {

// How a token takes part in line breaking.
struct TBreakClass {
    bool Space = false;
    bool Latin = false;         // a word or number of another script, or an ASCII sign
    bool NoBreakBefore = false; // a closing mark: ，。、）》”…
    bool NoBreakAfter = false;  // an opening mark: （《“
};

bool IsSentenceEnd(QStringView sign) {
    static const QString ends = QStringLiteral("。！？；!?;.．｡");
    return sign.size() == 1 && ends.contains(sign.at(0));
}

bool IsClauseEnd(QStringView sign) {
    static const QString ends = QStringLiteral("，、：,:､");
    return sign.size() == 1 && ends.contains(sign.at(0));
}

bool IsChineseWord(const QString &word) {
    const char32_t first = word.at(0).isHighSurrogate() && word.size() > 1
                               ? QChar::surrogateToUcs4(word.at(0), word.at(1))
                               : word.at(0).unicode();
    return QChar::script(first) == QChar::Script_Han;
}

TBreakClass ClassOfSign(const QString &sign, bool &quoteOpen) {
    static const QString connectors = QStringLiteral("·・‧•");
    const QChar c = sign.at(0);
    TBreakClass result;
    result.Latin = c.unicode() < 0x80;
    if (sign.size() == 1 && (c == u'"' || c == u'\'')) {
        // A straight quote opens and closes in turn.
        quoteOpen = !quoteOpen;
        (quoteOpen ? result.NoBreakAfter : result.NoBreakBefore) = true;
    } else if (sign.size() == 1 && IsClosingMark(c)) {
        result.NoBreakBefore = true;
    } else if (sign.size() == 1 && connectors.contains(c)) {
        result.NoBreakBefore = result.NoBreakAfter = true;
    } else if (c.category() == QChar::Punctuation_Close ||
               c.category() == QChar::Punctuation_FinalQuote) {
        result.NoBreakBefore = true;
    } else if (c.category() == QChar::Punctuation_Open ||
               c.category() == QChar::Punctuation_InitialQuote) {
        result.NoBreakAfter = true;
    }
    return result;
}

TBreakClass ClassOf(const TTextToken &token, bool &quoteOpen) {
    switch (token.Kind) {
    case TTextToken::Word:
        return {false, !IsChineseWord(token.Text), false, false};
    case TTextToken::Number:
        return {false, true, false, false};
    case TTextToken::Space:
        return {true, false, false, false};
    case TTextToken::Punct:
        break;
    }
    return ClassOfSign(token.Text, quoteOpen);
}

// Whether a unit may end between two tokens.
bool MayBreak(const TBreakClass &before, const TBreakClass &after) {
    if (after.Space || after.NoBreakBefore || before.NoBreakAfter) {
        return false;
    }
    // A path, address or hyphenated term: letters, digits and ASCII signs without a space.
    return before.Space || !(before.Latin && after.Latin);
}

int CharactersOf(const TTextToken &token) {
    if (token.Kind == TTextToken::Word && IsChineseWord(token.Text)) {
        return CountReadingChars(token.Text);
    }
    return token.Kind == TTextToken::Word || token.Kind == TTextToken::Number ? 1 : 0;
}

} // namespace

bool IsClosingMark(QChar c) {
    // Marks that may not start a line besides the closing brackets and quotes.
    static const QString closing = QStringLiteral("，。、；：？！,.;:?!．｡､％%‰℃…‥—～〜ー");
    return closing.contains(c) || c.category() == QChar::Punctuation_Close ||
           c.category() == QChar::Punctuation_FinalQuote;
}

QList<TReadingUnit> MakeReadingUnits(const QString &paragraph, const TWordCutter &cutter) {
    QList<TReadingUnit> units;
    bool quoteOpen = false;
    TBreakClass before{true, false, false, false}; // the paragraph's start allows a break
    bool afterWord = false; // a word came since the unit's last mark was looked at
    for (const TTextToken &token : cutter.Cut(paragraph)) {
        const TBreakClass role = ClassOf(token, quoteOpen);
        if (units.isEmpty() || MayBreak(before, role)) {
            units.append(TReadingUnit{});
            afterWord = false;
        }
        TReadingUnit &unit = units.last();
        unit.Text += token.Text;
        const int characters = CharactersOf(token);
        if (characters > 0) {
            unit.Words = 1;
            unit.Characters += characters;
            // Only the marks after the unit's last word end it.
            unit.EndsSentence = false;
            unit.EndsClause = false;
            afterWord = true;
        } else if (token.Kind == TTextToken::Punct && afterWord) {
            unit.EndsSentence = unit.EndsSentence || IsSentenceEnd(token.Text);
            unit.EndsClause = unit.EndsClause || IsClauseEnd(token.Text);
        }
        before = role;
    }
    return units;
}
