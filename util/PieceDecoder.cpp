#include "util/PieceDecoder.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

// Two-byte GB18030: a lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0x80-0xFE.
constexpr unsigned FirstLead = 0x81;
constexpr unsigned LastLead = 0xFE;
constexpr unsigned FirstTrail = 0x40;
constexpr unsigned LastTrail = 0xFE;
constexpr unsigned Leads = LastLead - FirstLead + 1;
constexpr unsigned Trails = LastTrail - FirstTrail + 1; // 0x7F included, never filled

bool IsLead(unsigned byte) {
    return byte >= FirstLead && byte <= LastLead;
}

bool IsTrail(unsigned byte) {
    return byte >= FirstTrail && byte <= LastTrail && byte != 0x7F;
}

// What the converter makes of every two-byte character, or null when it does not make one
// UTF-16 unit of each (then the converter reads everything).
using TTwoByteTable = std::array<char16_t, Leads * Trails>;

std::unique_ptr<TTwoByteTable> MakeTwoByteTable() {
    auto table = std::make_unique<TTwoByteTable>();
    table->fill(0);
    for (unsigned lead = FirstLead; lead <= LastLead; ++lead) {
        QByteArray row;
        for (unsigned trail = FirstTrail; trail <= LastTrail; ++trail) {
            if (IsTrail(trail)) {
                row.append(static_cast<char>(lead)).append(static_cast<char>(trail));
            }
        }
        QStringDecoder converter("GB18030");
        const QString units = converter.decode(row);
        if (converter.hasError() || units.size() != row.size() / 2) {
            return nullptr;
        }
        qsizetype next = 0;
        for (unsigned trail = FirstTrail; trail <= LastTrail; ++trail) {
            if (IsTrail(trail)) {
                const char16_t unit = units.at(next++).unicode();
                if (QChar::isSurrogate(unit)) {
                    return nullptr;
                }
                (*table)[(lead - FirstLead) * Trails + (trail - FirstTrail)] = unit;
            }
        }
    }
    return table;
}

const TTwoByteTable *TwoByteTable() {
    static const std::unique_ptr<TTwoByteTable> table = MakeTwoByteTable();
    return table.get();
}

constexpr char16_t Euro = 0x20AC;
constexpr unsigned EuroByte = 0x80;

bool StartsWithNoCase(const char *text, const char *prefix) {
    return qstrnicmp(text, prefix, qstrlen(prefix)) == 0;
}

} // namespace

int Gb18030SequenceLength(const unsigned char *at, qsizetype available) {
    const unsigned lead = at[0];
    if (!IsLead(lead)) {
        return 1;
    }
    if (available < 2) {
        return 2; // not known yet; at least two
    }
    return at[1] >= 0x30 && at[1] <= 0x39 ? 4 : 2;
}

TPieceDecoder::TPieceDecoder(const char *encoding)
    : FConverter(encoding),
      FCheck(qstricmp(encoding, "Big5") == 0 ? TOutputCheck::Big5
             : StartsWithNoCase(encoding, "UTF-16") || StartsWithNoCase(encoding, "UTF-32")
                 ? TOutputCheck::Surrogates
                 : TOutputCheck::None),
      FUnitBytes(StartsWithNoCase(encoding, "UTF-16")   ? 2
                 : StartsWithNoCase(encoding, "UTF-32") ? 4
                                                        : 1),
      FGb(FConverter.isValid() && std::strcmp(encoding, "GB18030") == 0),
      FTable(FGb && TwoByteTable() != nullptr) {}

void TPieceDecoder::CheckOutput(QStringView text) {
    if (FCheck == TOutputCheck::Big5) {
        // ICU's Big5 gives unassigned codes private-use characters, and lone bytes
        // 0x80 and 0xFF C1 controls and private use, without an error.
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if ((u >= 0x80 && u <= 0x9F) || (u >= 0xE000 && u <= 0xF8FF)) {
                FError = true;
                return;
            }
        }
    } else if (FCheck == TOutputCheck::Surrogates) {
        // Qt's UTF-16 and UTF-32 decoders pass unpaired surrogates on.
        for (const QChar c : text) {
            if (FHighSurrogatePending != c.isLowSurrogate()) {
                FError = true;
            }
            FHighSurrogatePending = c.isHighSurrogate();
        }
    }
}

QString TPieceDecoder::Decode(QByteArrayView piece) {
    FBytes += piece.size();
    if (FGb && !FTable) {
        return DecodeGbWhole(piece);
    }
    if (!FTable) {
        QString text = FConverter.decode(piece);
        if (FCheck != TOutputCheck::None && !FError) {
            CheckOutput(text);
        }
        return text;
    }
    QByteArray joined;
    if (!FCarry.isEmpty()) {
        joined = FCarry + piece.toByteArray();
        FCarry.clear();
        piece = joined;
    }
    const TTwoByteTable &table = *TwoByteTable();
    const auto *bytes = reinterpret_cast<const unsigned char *>(piece.data());
    const qsizetype size = piece.size();
    QString text(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype i = 0;
    while (i < size) {
        const unsigned byte = bytes[i];
        if (byte < 0x80) {
            *out++ = static_cast<char16_t>(byte);
            ++i;
            continue;
        }
        if (byte == EuroByte) {
            *out++ = Euro;
            ++i;
            continue;
        }
        if (!IsLead(byte)) {
            break;
        }
        if (i + 1 == size) {
            FCarry = QByteArray(1, static_cast<char>(byte)); // the trail comes with the next piece
            ++i;
            break;
        }
        const unsigned trail = bytes[i + 1];
        if (!IsTrail(trail)) {
            break; // a four-byte character or an invalid byte
        }
        *out++ = table[(byte - FirstLead) * Trails + (trail - FirstTrail)];
        i += 2;
    }
    text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
    if (i < size) {
        // From a character's start on, the converter reads the rest.
        FTable = false;
        text += DecodeGbWhole(piece.sliced(i));
    }
    return text;
}

QString TPieceDecoder::DecodeGbWhole(QByteArrayView piece) {
    QByteArray joined;
    if (!FCarry.isEmpty()) {
        joined = FCarry + piece.toByteArray();
        FCarry.clear();
        piece = joined;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(piece.data());
    const qsizetype size = piece.size();
    QString text;
    text.reserve(size);
    // Whole characters go to the converter, the euro byte aside (the converter refuses it; it
    // stands only where a character starts, as 0x80 is also a trail byte); a character cut at
    // the end waits for the next piece.
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < size) {
        const int length = Gb18030SequenceLength(bytes + i, size - i);
        if (i + length > size) {
            FCarry = piece.sliced(i).toByteArray();
            break;
        }
        if (bytes[i] == EuroByte) {
            text += FConverter.decode(piece.sliced(start, i - start));
            text += QChar(Euro);
            start = i + 1;
        }
        i += length;
    }
    text += FConverter.decode(piece.sliced(start, i - start));
    return text;
}

QString TPieceDecoder::Finish() {
    if (FGb) {
        if (FCarry.isEmpty()) {
            return {};
        }
        FCarry.clear();
        FError = true;
        return QString(QChar::ReplacementCharacter);
    }
    bool cut = false;
    if (FUnitBytes > 1) {
        cut = FBytes % FUnitBytes != 0 || FHighSurrogatePending;
    } else {
        // A line break continues no character: what comes out beyond it was left open.
        cut = QString(FConverter.decode(QByteArrayView("\n"))) != u"\n";
    }
    FHighSurrogatePending = false;
    if (!cut) {
        return {};
    }
    FError = true;
    return QString(QChar::ReplacementCharacter);
}

QString DecodeText(const char *encoding, QByteArrayView bytes) {
    TPieceDecoder decoder(encoding);
    QString text = decoder.Decode(bytes);
    return text + decoder.Finish();
}
