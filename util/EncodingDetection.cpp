#include "util/EncodingDetection.h"

#include "util/PieceDecoder.h"
#include "util/TextDecoding.h"
#include "util/TextPlausibility.h"

#include <QStringDecoder>

#include <uchardet.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

namespace {

// What the ranking looks at: this many bytes from the first one beyond ASCII (everything
// before it reads alike in every candidate but UTF-16).
constexpr qsizetype SampleBytes = 8 * 1024;
constexpr qsizetype AsciiContextBytes = 256;

// More than one control character in a hundred: not text.
constexpr int ControlPerMille = 10;

// Half bits (see TextCost) that each candidate starts with: how rarely Chinese users' files
// come in it.
struct TCandidate {
    const char *Name;
    int Prior;
};
constexpr TCandidate Candidates[] = {
    {"UTF-8", 0}, {"GB18030", 0}, {"Big5", 4}, {"UTF-16LE", 4}, {"UTF-16BE", 6},
};
// The prior of another multi-byte encoding that uchardet names.
constexpr int OtherEncodingPrior = 4;
// What uchardet naming a candidate takes off its cost.
constexpr int DetectorBonus = 4;
// A reading this much dearer than the best one so far is read no further.
constexpr qint64 HopelessMargin = 400;
// A UTF-8 reading this much cheaper than every other clean one needs no detector.
constexpr qint64 ClearUtf8Margin = 80;

// A 16-bit unit that a text holds (surrogates are judged in pairs by the caller).
bool IsPlausibleUnit(char16_t u) {
    return u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u < 0x7F) ||
           (u >= 0xA0 && u <= 0xFF) || (u >= 0x2000 && u <= 0x27BF) ||
           (u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x4DBF) ||
           (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF) || u == 0xFEFF;
}

struct TUnitShare {
    double Plausible = 0;     // share of plausible units
    qsizetype AsciiUnits = 0; // units 0x00xx: ASCII in this byte order
};

TUnitShare ShareOfUnits(const QByteArray &sample, bool littleEndian) {
    const qsizetype units = sample.size() / 2;
    TUnitShare share;
    if (units == 0) {
        return share;
    }
    const auto unitAt = [&](qsizetype i) {
        const auto a = static_cast<unsigned char>(sample[2 * i]);
        const auto b = static_cast<unsigned char>(sample[2 * i + 1]);
        return static_cast<char16_t>(littleEndian ? (b << 8 | a) : (a << 8 | b));
    };
    qsizetype plausible = 0;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unitAt(i);
        if (u < 0x100 && u != 0) {
            ++share.AsciiUnits;
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char16_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                plausible += 2;
                ++i;
            }
        } else if (IsPlausibleUnit(u)) {
            ++plausible;
        }
    }
    share.Plausible = static_cast<double>(plausible) / static_cast<double>(units);
    return share;
}

QString UchardetAnswer(const QByteArray &sample) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), sample.constData(),
                                          static_cast<size_t>(sample.size())) != 0) {
        return {};
    }
    uchardet_data_end(detector.get());
    return QString::fromLatin1(uchardet_get_charset(detector.get())).toUpper();
}

// The candidate that uchardet's answer names, or the answer itself when it is another
// multi-byte encoding (Japanese, Korean); empty for single-byte code pages and no answer.
QString CandidateOfAnswer(const QString &answer) {
    static const QStringList gb = {QStringLiteral("GB18030"), QStringLiteral("GB2312"),
                                   QStringLiteral("GBK"),     QStringLiteral("EUC-CN"),
                                   QStringLiteral("CP936"),   QStringLiteral("X-GBK")};
    static const QStringList big5 = {QStringLiteral("BIG5"), QStringLiteral("BIG-5"),
                                     QStringLiteral("CP950"), QStringLiteral("BIG5-HKSCS")};
    static const QStringList others = {QStringLiteral("SHIFT_JIS"),   QStringLiteral("EUC-JP"),
                                       QStringLiteral("EUC-KR"),      QStringLiteral("UHC"),
                                       QStringLiteral("CP949"),       QStringLiteral("ISO-2022-JP"),
                                       QStringLiteral("ISO-2022-KR"), QStringLiteral("ISO-2022-CN"),
                                       QStringLiteral("EUC-TW"),      QStringLiteral("CP932")};
    if (gb.contains(answer)) {
        return QStringLiteral("GB18030");
    }
    if (big5.contains(answer)) {
        return QStringLiteral("Big5");
    }
    if (answer == u"UTF-8" || answer == u"UTF-16LE" || answer == u"UTF-16BE") {
        return answer;
    }
    if (others.contains(answer) && QStringDecoder(answer.toLatin1().constData()).isValid()) {
        return answer;
    }
    return {};
}

// One candidate's reading of the sample.
struct TReading {
    QString Name;
    int Prior = 0;
    bool Clean = false;
    qint64 Cost = 0; // the text's cost and the prior; for an unclean one only once asked for
};

// The bytes a strict reading decodes at a time: most wrong candidates fail in the first.
constexpr qsizetype StrictStep = 1024;

// True when the bytes break the structure of UTF-8 or Big5 (a byte that begins nothing, a
// lead byte without its trail byte), found byte by byte: the converters take their slow way
// at each invalid byte, and most samples are no Big5.
bool BreaksStructure(const QString &name, const QByteArray &sample) {
    if (name == u"UTF-8") {
        TUtf8Validator validator;
        return !validator.Feed(sample.constData(), sample.size());
    }
    if (name == u"Big5") {
        const auto *bytes = reinterpret_cast<const unsigned char *>(sample.constData());
        const qsizetype size = sample.size();
        for (qsizetype i = 0; i < size; ++i) {
            if (bytes[i] < 0x80) {
                continue;
            }
            if (bytes[i] == 0x80 || bytes[i] == 0xFF) {
                return true;
            }
            if (++i < size && !((bytes[i] >= 0x40 && bytes[i] <= 0x7E) ||
                                (bytes[i] >= 0xA1 && bytes[i] <= 0xFE))) {
                return true;
            }
        }
    }
    return false;
}

// Reads the sample in steps, until an invalid sequence or until the cost passes limit: a
// reading that far behind the best one cannot win, and need not be read to its end.
std::optional<TReading> Read(const QString &name, int prior, const QByteArray &sample,
                             bool sampleEndsTheFile, qint64 limit) {
    TReading reading{name, prior, false, prior};
    if (BreaksStructure(name, sample)) {
        return reading;
    }
    TPieceDecoder decoder(name.toLatin1().constData());
    if (!decoder.IsValid()) {
        return std::nullopt;
    }
    const auto take = [&reading](const QString &text) {
        const std::optional<qint64> cost = TextCost(text);
        reading.Cost += cost ? *cost : 0;
        return cost.has_value();
    };
    for (qsizetype at = 0; at < sample.size(); at += StrictStep) {
        const QString text = decoder.Decode(
            QByteArrayView(sample).sliced(at, std::min(StrictStep, sample.size() - at)));
        if (decoder.HasError()) {
            return reading;
        }
        if (!take(text)) {
            return std::nullopt; // a NUL: no text in this encoding
        }
        if (reading.Cost > limit) {
            reading.Clean = true; // as far as it was read
            return reading;
        }
    }
    if (sampleEndsTheFile) {
        const QString tail = decoder.Finish();
        if (decoder.HasError()) {
            return reading;
        }
        take(tail);
    }
    reading.Clean = true;
    return reading;
}

// The cost of a reading with invalid sequences, U+FFFD and all.
qint64 CostWithErrors(const TReading &reading, const QByteArray &sample) {
    const std::optional<qint64> cost =
        TextCost(DecodeText(reading.Name.toLatin1().constData(), sample));
    return cost ? *cost + reading.Prior : std::numeric_limits<qint64>::max();
}

// A UTF-8 reading far likelier than any other clean one: the detector could only agree.
bool ClearlyUtf8(const std::vector<TReading> &clean) {
    return !clean.empty() && clean.front().Name == u"UTF-8" &&
           (clean.size() == 1 || clean[1].Cost - clean.front().Cost >= ClearUtf8Margin);
}

} // namespace

TEncodingRanking RankEncodings(const QByteArray &head, bool wholeFile, const QStringList &only) {
    const auto wanted = [&only](const QString &name) {
        return only.isEmpty() || only.contains(name);
    };
    const bool nul = head.left(SampleBytes).contains('\0');
    if (nul && DetectUtf16WithoutBom(head).isEmpty()) {
        return {}; // NUL bytes, and no UTF-16 that makes sense of them
    }
    const auto firstNonAscii =
        std::find_if(head.cbegin(), head.cend(), [](char c) { return (c & 0x80) != 0; });
    // A little of the ASCII before it too, which UTF-16 would read otherwise; at an even
    // offset, so that UTF-16 is read in step.
    const qsizetype firstOffset = firstNonAscii - head.cbegin();
    const qsizetype start =
        nul || firstNonAscii == head.cend()
            ? 0
            : std::max<qsizetype>(0, firstOffset - AsciiContextBytes) & ~qsizetype(1);
    const QByteArray sample = head.mid(start, SampleBytes);
    const bool sampleEndsTheFile = wholeFile && start + sample.size() == head.size();
    const bool ascii = !nul && firstNonAscii == head.cend();

    std::vector<TReading> clean;
    std::vector<TReading> unclean;
    qint64 limit = std::numeric_limits<qint64>::max();
    const auto add = [&](const QString &name, int prior) {
        if (std::optional<TReading> reading = Read(name, prior, sample, sampleEndsTheFile, limit)) {
            if (reading->Clean) {
                limit = std::min(limit, reading->Cost + HopelessMargin);
            }
            (reading->Clean ? clean : unclean).push_back(std::move(*reading));
        }
    };
    for (const TCandidate &candidate : Candidates) {
        const QString name = QString::fromLatin1(candidate.Name);
        const bool utf16 = name.startsWith(u"UTF-16");
        // NUL bytes leave only UTF-16; a text of ASCII alone is never taken for it.
        if (wanted(name) && (utf16 ? !ascii : !nul)) {
            add(name, candidate.Prior);
        }
    }
    const auto byCost = [](const TReading &a, const TReading &b) {
        return a.Cost < b.Cost;
    };
    std::stable_sort(clean.begin(), clean.end(), byCost);
    if (!ascii && !ClearlyUtf8(clean)) {
        const QString named = CandidateOfAnswer(UchardetAnswer(sample));
        const auto same = [&named](const TReading &r) {
            return r.Name == named;
        };
        const auto known = std::find_if(clean.begin(), clean.end(), same);
        if (known != clean.end()) {
            known->Cost -= DetectorBonus;
        } else if (!named.isEmpty() && wanted(named) && !nul &&
                   std::none_of(unclean.begin(), unclean.end(), same)) {
            add(named, OtherEncodingPrior);
        }
        std::stable_sort(clean.begin(), clean.end(), byCost);
    }
    if (clean.empty()) {
        // Only then is the least bad reading needed.
        for (TReading &reading : unclean) {
            reading.Cost = CostWithErrors(reading, sample);
        }
        std::stable_sort(unclean.begin(), unclean.end(), byCost);
    }
    TEncodingRanking ranking;
    for (const TReading &reading : clean) {
        ranking.Clean << reading.Name;
    }
    for (const TReading &reading : unclean) {
        ranking.Unclean << reading.Name;
    }
    return ranking;
}

QString DetectUtf16WithoutBom(const QByteArray &whole) {
    QByteArray sample = whole.left(SampleBytes);
    sample.truncate(sample.size() & ~qsizetype(1));
    if (sample.size() < 2) {
        return {};
    }
    const TUnitShare le = ShareOfUnits(sample, true);
    const TUnitShare be = ShareOfUnits(sample, false);
    // ASCII read in the wrong byte order often lands among the CJK units too; the order in
    // which ASCII comes out as 0x00xx units is the right one.
    const bool littleEndian = std::abs(le.Plausible - be.Plausible) < 0.05
                                  ? le.AsciiUnits >= be.AsciiUnits
                                  : le.Plausible > be.Plausible;
    const TUnitShare &best = littleEndian ? le : be;
    if (best.Plausible < 0.95) {
        return {};
    }
    return littleEndian ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
}

bool IsForeignControl(char16_t c) {
    const bool allowed =
        c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x1A || c == 0x1B;
    return (c < 0x20 && !allowed) || c == 0x7F;
}

bool LooksBinary(const QByteArray &sample) {
    qsizetype controls = 0;
    for (const char byte : sample) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0) {
            return true;
        }
        if (IsForeignControl(c)) {
            ++controls;
        }
    }
    return controls * 1000 > sample.size() * ControlPerMille;
}
