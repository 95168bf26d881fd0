#include "search/TextFold.h"

#include <QCryptographicHash>
#include <QList>
#include <QStringList>

#include <opencc/opencc.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Raised when the fold's rules change, so that indexes built by an older rule are rebuilt.
constexpr char FoldRuleVersion[] = "fold-1";

// The code points OpenCC's traditional-to-simplified table can map: the CJK blocks with
// their radicals and punctuation, the compatibility ideographs, and the supplementary
// ideographs.
constexpr std::pair<char32_t, char32_t> ChineseRanges[] = {
    {0x2E80, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x2FA1F}, {0x30000, 0x3134F}};

// Every candidate character alone on a line, so that OpenCC's phrase table never joins two.
QByteArray CandidateLines() {
    QString lines;
    for (const auto &[first, last] : ChineseRanges) {
        for (char32_t c = first; c <= last; ++c) {
            lines += QString::fromUcs4(&c, 1);
            lines += QLatin1Char('\n');
        }
    }
    return lines.toUtf8();
}

// OpenCC's traditional-to-simplified conversion of every candidate, as (from, to) pairs of
// code points that differ; empty when OpenCC or its data is missing.
std::vector<std::pair<char32_t, char32_t>> ChinesePairs() {
    std::vector<std::pair<char32_t, char32_t>> pairs;
    opencc_t converter = opencc_open(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
    if (converter == reinterpret_cast<opencc_t>(-1)) {
        return pairs;
    }
    const QByteArray input = CandidateLines();
    char *output = opencc_convert_utf8(converter, input.constData(), size_t(input.size()));
    opencc_close(converter);
    if (output == nullptr) {
        return pairs;
    }
    const QStringList converted = QString::fromUtf8(output).split(QLatin1Char('\n'));
    opencc_convert_utf8_free(output);
    const QStringList original = QString::fromUtf8(input).split(QLatin1Char('\n'));
    if (converted.size() != original.size()) {
        return pairs; // the lines no longer line up: better no table than a wrong one
    }
    for (qsizetype i = 0; i < original.size(); ++i) {
        const QList<uint> from = original[i].toUcs4();
        const QList<uint> to = converted[i].toUcs4();
        // Only one character for one character, and only where it takes as many UTF-16
        // units: positions in the fold stay those of the text.
        if (from.size() == 1 && to.size() == 1 && from[0] != to[0] &&
            (from[0] > 0xFFFF) == (to[0] > 0xFFFF)) {
            pairs.emplace_back(from[0], to[0]);
        }
    }
    return pairs;
}

} // namespace

const TTextFold &TTextFold::Instance() {
    static const TTextFold fold;
    return fold;
}

TTextFold::TTextFold() : FBmp(0x10000) {
    for (char32_t c = 0; c < 0x10000; ++c) {
        FBmp[c] = char16_t(c);
    }
    for (char32_t c = U'A'; c <= U'Z'; ++c) {
        FBmp[c] = char16_t(c + 0x20);
    }
    // Full-width ASCII forms U+FF01..U+FF5E are ASCII shifted by 0xFEE0; their letters fold
    // on to lower case as well.
    for (char32_t c = 0xFF01; c <= 0xFF5E; ++c) {
        FBmp[c] = FBmp[c - 0xFEE0];
    }
    FBmp[0x3000] = u' ';

    for (const auto &[from, to] : ChinesePairs()) {
        FChineseTable = true;
        if (from <= 0xFFFF) {
            FBmp[from] = char16_t(to);
        } else {
            FSupplement.emplace_back(from, to);
        }
    }
    std::sort(FSupplement.begin(), FSupplement.end());

    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(FoldRuleVersion));
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(FBmp.data()),
                                qsizetype(FBmp.size() * sizeof(char16_t))));
    for (const auto &[from, to] : FSupplement) {
        const char32_t pair[2] = {from, to};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(pair), sizeof pair));
    }
    FFingerprint = hash.result().toHex();
}

char32_t TTextFold::FoldCodePoint(char32_t codePoint) const {
    if (codePoint <= 0xFFFF) {
        return FBmp[codePoint];
    }
    const auto found = std::lower_bound(FSupplement.begin(), FSupplement.end(),
                                        std::pair<char32_t, char32_t>(codePoint, 0));
    return found != FSupplement.end() && found->first == codePoint ? found->second : codePoint;
}

QString TTextFold::Fold(const QString &text) const {
    QString folded(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = in[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t to = FoldCodePoint(QChar::surrogateToUcs4(unit, in[i + 1]));
            out[i] = QChar::highSurrogate(to);
            out[i + 1] = QChar::lowSurrogate(to);
            ++i;
        } else {
            out[i] = FBmp[unit];
        }
    }
    return folded;
}
