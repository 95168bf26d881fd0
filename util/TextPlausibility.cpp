#include "util/TextPlausibility.h"

#include "util/HanCosts.h"

#include <QChar>

#include <vector>

namespace {

// Costs are in half bits: 2 is one bit, a choice between two.
constexpr int Bits(double bits) {
    return static_cast<int>(bits * 2);
}

// The runs a text is made of: a character of another run than the last one pays the new
// run's price. Neutral characters (ASCII digits, spaces, punctuation, line breaks) belong to
// every run and end none.
enum TRun : int {
    Neutral,
    Latin, // ASCII letters and Latin letters with accents
    Chinese,
    Symbols,
    BoxDrawing,
    Greek,
    Cyrillic,
    Kana,
    Bopomofo,
    Hangul,
    Emoji,
    Junk,
    Runs,
    // Any other script is a run of its own, numbered by its 128-character block.
    OtherScripts = 1000,
};

int RunPrice(int run) {
    static constexpr int prices[Runs] = {
        0,       Bits(2),  Bits(3),  Bits(5),  Bits(7), Bits(9),
        Bits(9), Bits(12), Bits(12), Bits(12), Bits(8), Bits(10),
    };
    return run < Runs ? prices[run] : Bits(12);
}

// Letters of alphabets and syllabaries come in words: one standing alone between other
// characters (a Cyrillic т, a kana だ, an ǎ between spaces) is what a misread byte pair looks
// like. Chinese characters and symbols stand alone often.
constexpr int LoneLetterPrice = Bits(8);

bool ComesInWords(int run) {
    return run == Latin || run == Greek || run == Cyrillic || run == Kana || run == Bopomofo ||
           run == Hangul || run >= OtherScripts;
}

struct TCharClass {
    int Run;
    int Cost;
};

constexpr TCharClass JunkChar{Junk, Bits(30)};

bool IsCommonLatin1Symbol(char32_t u) {
    switch (u) {
    case 0xA0: // no-break space
    case 0xA3: // £
    case 0xA5: // ¥
    case 0xA7: // §
    case 0xA9: // ©
    case 0xAB: // «
    case 0xAE: // ®
    case 0xB0: // °
    case 0xB1: // ±
    case 0xB7: // ·
    case 0xBB: // »
    case 0xD7: // ×
    case 0xF7: // ÷
        return true;
    default:
        return false;
    }
}

// Chinese punctuation that nearly every Chinese text holds.
bool IsCommonChinesePunctuation(char32_t u) {
    switch (u) {
    case 0x3000: // ideographic space
    case 0x3001: // 、
    case 0x3002: // 。
    case 0x300A: // 《
    case 0x300B: // 》
    case 0x300C: // 「
    case 0x300D: // 」
    case 0x300E: // 『
    case 0x300F: // 』
    case 0x3010: // 【
    case 0x3011: // 】
    case 0xFF01: // ！
    case 0xFF08: // （
    case 0xFF09: // ）
    case 0xFF0C: // ，
    case 0xFF1A: // ：
    case 0xFF1B: // ；
    case 0xFF1F: // ？
        return true;
    default:
        return false;
    }
}

TCharClass ClassOfBeyondAscii(char32_t u) {
    if (u < 0xA0) {
        return JunkChar; // C1 controls
    }
    if (u < 0x100) {
        if (u < 0xC0 || u == 0xD7 || u == 0xF7) {
            return {Symbols, IsCommonLatin1Symbol(u) ? Bits(6) : Bits(9)};
        }
        return {Latin, Bits(5)};
    }
    if (u < 0x180) {
        return {Latin, Bits(7)}; // pinyin's ā ē ī ō ū, and Europe's letters
    }
    if (u < 0x250) {
        return {Latin, Bits(9)};
    }
    if (u < 0x300) {
        return {Symbols, Bits(10)}; // phonetic letters and tone marks
    }
    if (u < 0x370) {
        return {Latin, Bits(10)}; // combining accents
    }
    if (u < 0x400) {
        return {Greek, Bits(5)};
    }
    if (u < 0x530) {
        // Russian's letters, and those of other languages and of old texts
        return {Cyrillic, (u >= 0x410 && u < 0x460) || u == 0x401 ? Bits(5) : Bits(11)};
    }
    if (u >= 0x1E00 && u < 0x1F00) {
        return {Latin, Bits(8)};
    }
    if (u < 0x2000) {
        return {OtherScripts + static_cast<int>(u >> 7), Bits(7)};
    }
    if (u < 0x2070) {
        return {Neutral, Bits(3)}; // “ ” ‘ ’ — … •, in Chinese and Western texts alike
    }
    if (u < 0x2500) {
        return {Symbols, Bits(8)}; // currency, letter-like, Roman numerals, arrows, ①
    }
    if (u < 0x25A0) {
        return {BoxDrawing, Bits(5)};
    }
    if (u < 0x27C0) {
        return {Symbols, Bits(7)}; // ■ □ ▲ ○ ● ★ ☆ ✓
    }
    if (u < 0x2E80) {
        return {Symbols, Bits(10)};
    }
    if (u < 0x3000) {
        return {Symbols, Bits(14)}; // radicals
    }
    if (u < 0x3040) {
        return {Chinese, IsCommonChinesePunctuation(u) ? Bits(4) : Bits(8)};
    }
    if (u < 0x3100) {
        return {Kana, Bits(7)};
    }
    if (u < 0x3130 || (u >= 0x31A0 && u < 0x31C0)) {
        return {Bopomofo, Bits(8)};
    }
    if (u < 0x3190) {
        return {Hangul, Bits(10)};
    }
    if (u < 0x3400) {
        return {Symbols, Bits(10)}; // ㈠ ㎡ and other enclosed or squared forms
    }
    if (u < 0xA000) {
        return {Chinese, HanCost(u)};
    }
    if (u < 0xAC00) {
        return {OtherScripts + static_cast<int>(u >> 7), Bits(14)};
    }
    if (u < 0xD7B0) {
        return {Hangul, Bits(12)};
    }
    if (u < 0xF900) {
        return JunkChar; // surrogates without partner, private use
    }
    if (u < 0xFB00) {
        return {Chinese, Bits(22)}; // compatibility ideographs
    }
    if (u >= 0xFE30 && u < 0xFE50) {
        return {Chinese, Bits(12)}; // vertical forms
    }
    if (u < 0xFF00) {
        return u == 0xFEFF ? TCharClass{Neutral, Bits(10)} : TCharClass{Symbols, Bits(16)};
    }
    if (u < 0xFF60) {
        return {Chinese, IsCommonChinesePunctuation(u) ? Bits(4) : Bits(7)}; // full width
    }
    if (u < 0xFFA0) {
        return {Kana, Bits(12)}; // half-width katakana
    }
    if (u < 0xFFF0) {
        return {Chinese, Bits(8)}; // ￥ and other full-width signs
    }
    if (u < 0x10000) {
        return JunkChar; // specials: U+FFFD, noncharacters
    }
    if (u >= 0x1F000 && u < 0x1FB00) {
        return {Emoji, Bits(10)};
    }
    if (u < 0x20000) {
        return {OtherScripts + static_cast<int>(u >> 7), Bits(16)};
    }
    if (u < 0x40000) {
        return {Chinese, HanUnseenCost + Bits(1)};
    }
    return JunkChar; // private-use planes
}

TCharClass ClassOfCodePoint(char32_t u) {
    if (u < 0x80) {
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')) {
            return {Latin, 0};
        }
        // Tab, line breaks, form feed, the DOS end-of-file mark and ESC are text.
        if (u < 0x20 && !(u >= 0x09 && u <= 0x0D) && u != 0x1A && u != 0x1B) {
            return JunkChar;
        }
        return {u == 0x7F ? Junk : Neutral, u == 0x7F ? JunkChar.Cost : 0};
    }
    if (!(u >= 0x3400 && u < 0xA000) && QChar::category(u) == QChar::Other_NotAssigned) {
        return JunkChar;
    }
    return ClassOfBeyondAscii(u);
}

// The classes of the Basic Multilingual Plane, worked out once: the ranking reads several
// readings of 8 KiB for every file.
struct TPackedClass {
    quint16 Run;
    quint16 Cost;
};

const std::vector<TPackedClass> &BmpClasses() {
    static const std::vector<TPackedClass> classes = [] {
        std::vector<TPackedClass> table(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u) {
            const TCharClass charClass = ClassOfCodePoint(u);
            table[u] = {static_cast<quint16>(charClass.Run), static_cast<quint16>(charClass.Cost)};
        }
        return table;
    }();
    return classes;
}

} // namespace

std::optional<qint64> TextCost(QStringView text) {
    qint64 cost = 0;
    int lastRun = Neutral;     // of the last character that was not neutral
    int previousRun = Neutral; // of the character just before
    qsizetype runLength = 0;   // characters of previousRun in a row
    const auto endRun = [&] {
        if (runLength == 1 && ComesInWords(previousRun)) {
            cost += LoneLetterPrice;
        }
    };
    const std::vector<TPackedClass> &bmp = BmpClasses();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t u = text[i].unicode();
        if (u == 0) {
            return std::nullopt;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(static_cast<char16_t>(u), text[i + 1].unicode());
            ++i;
        }
        const TCharClass charClass =
            u < 0x10000 ? TCharClass{bmp[u].Run, bmp[u].Cost} : ClassOfCodePoint(u);
        cost += charClass.Cost;
        if (charClass.Run != previousRun) {
            endRun();
            previousRun = charClass.Run;
            runLength = 0;
        }
        ++runLength;
        if (charClass.Run != Neutral) {
            if (charClass.Run != lastRun) {
                cost += RunPrice(charClass.Run);
            }
            lastRun = charClass.Run;
        }
    }
    endRun();
    return cost;
}
