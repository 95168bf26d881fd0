/*
 * Splits text into maximal stretches that are all Chinese or all not. Chinese stretches go to
 * TChineseWords, and each returned length becomes one Word token. Other stretches holding a
 * letter, digit or surrogate go through the ICU iterator, whose rule status picks Number, Word,
 * Space or per-character Punct tokens. The rest go straight to AppendSigns. The ICU iterator is
 * made once in the constructor and re-aimed at each stretch, so every Cut call changes its state.
 */
#include "WordCutter.h"

#include "ChineseWords.h"

#include <stdexcept>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

struct TWordCutter::TImpl {
    std::unique_ptr<icu::BreakIterator> Iterator;
    TChineseWords Chinese;
};

// A failure to create the iterator throws std::runtime_error, so a constructed cutter always has
// one.
TWordCutter::TWordCutter() : FImpl(std::make_unique<TImpl>()) {
    UErrorCode status = U_ZERO_ERROR;
    FImpl->Iterator.reset(
        icu::BreakIterator::createWordInstance(icu::Locale::getSimplifiedChinese(), status));
    if (U_FAILURE(status) || !FImpl->Iterator) {
        throw std::runtime_error(std::string("ICU word break iterator: ") + u_errorName(status));
    }
}

TWordCutter::~TWordCutter() = default;

namespace {

bool IsSpace(QStringView piece) {
    for (const QChar c : piece) {
        if (!c.isSpace()) {
            return false;
        }
    }
    return true;
}

// A high surrogate at the end or not followed by a low one counts as one unit, so a broken pair
// never reads past the text.
qsizetype CharLength(QStringView text, qsizetype at) {
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()
               ? 2
               : 1;
}

char32_t CodePoint(QStringView text, qsizetype at) {
    return CharLength(text, at) == 2 ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                                     : text.at(at).unicode();
}

bool IsChinese(char32_t u) {
    // Below U+2E80 there is no Chinese character; the test saves a look-up per Latin letter.
    return u >= 0x2E80 && QChar::script(u) == QChar::Script_Han;
}

// The characters of a piece without word status, one a token (a surrogate pair stays one),
// white space as one token each run.
void AppendSigns(QList<TTextToken> &tokens, QStringView piece) {
    qsizetype i = 0;
    while (i < piece.size()) {
        if (piece.at(i).isSpace()) {
            qsizetype end = i + 1;
            while (end < piece.size() && piece.at(end).isSpace()) {
                ++end;
            }
            tokens.append({TTextToken::Space, piece.mid(i, end - i).toString()});
            i = end;
            continue;
        }
        const qsizetype length = CharLength(piece, i);
        tokens.append({TTextToken::Punct, piece.mid(i, length).toString()});
        i += length;
    }
}

bool HasLetterOrDigit(QStringView piece) {
    for (const QChar c : piece) {
        // A surrogate counts here, so a stretch with any character outside the BMP goes to ICU.
        if (c.isLetterOrNumber() || c.isSurrogate()) {
            return true;
        }
    }
    return false;
}

// A stretch of text without Chinese characters, cut at ICU's word boundaries.
void AppendOtherWords(QList<TTextToken> &tokens, QStringView piece, icu::BreakIterator &iterator) {
    // An alias of the text's own UTF-16, kept alive while the iterator walks it.
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar *>(piece.data()),
                                     static_cast<int32_t>(piece.size()));
    // The alias shares the piece's UTF-16, so ICU's boundary indices are piece indices.
    iterator.setText(unicode);
    int32_t start = iterator.first();
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator.next()) {
        const QStringView word = piece.mid(start, end - start);
        const int32_t status = iterator.getRuleStatus();
        // Statuses in the number range become Number; every status from the letter range up, kana
        // and ideographs included, becomes Word; the rest are spaces or signs.
        if (status >= UBRK_WORD_NUMBER && status < UBRK_WORD_NUMBER_LIMIT) {
            tokens.append({TTextToken::Number, word.toString()});
        } else if (status >= UBRK_WORD_LETTER) {
            tokens.append({TTextToken::Word, word.toString()});
        } else if (IsSpace(word)) {
            tokens.append({TTextToken::Space, word.toString()});
        } else {
            // A boundary piece of mixed signs and spaces is split again, with a space run per
            // token and one token per other character.
            AppendSigns(tokens, word);
        }
    }
    // Leave no reference to the text behind.
    static const icu::UnicodeString empty;
    iterator.setText(empty);
}

} // namespace

QList<TTextToken> TWordCutter::Cut(const QString &text) const {
    QList<TTextToken> tokens;
    const QStringView view(text);
    qsizetype at = 0;
    while (at < view.size()) {
        const bool chinese = IsChinese(CodePoint(view, at));
        qsizetype end = at + CharLength(view, at);
        // Example: "用C++写" gives the stretches "用", "C++" and "写".
        while (end < view.size() && IsChinese(CodePoint(view, end)) == chinese) {
            end += CharLength(view, end);
        }
        const QStringView stretch = view.mid(at, end - at);
        if (chinese) {
            qsizetype from = 0;
            // The word lengths are taken to add up to the stretch's length; from walks through
            // them in order.
            for (const int length : FImpl->Chinese.Cut(stretch)) {
                tokens.append({TTextToken::Word, stretch.mid(from, length).toString()});
                from += length;
            }
        } else if (HasLetterOrDigit(stretch)) {
            AppendOtherWords(tokens, stretch, *FImpl->Iterator);
        } else {
            // Signs and spaces alone need no word boundaries, so ICU is skipped for them.
            AppendSigns(tokens, stretch);
        }
        at = end;
    }
    return tokens;
}
