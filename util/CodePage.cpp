#include "CodePage.h"

#include <cstring>

namespace {

constexpr char16_t Euro = 0x20AC;
constexpr unsigned char EuroByte = 0x80;

bool IsDigit(unsigned char byte) {
    return byte >= 0x30 && byte <= 0x39;
}

// The length of the GB18030 sequence that starts with these bytes: 1 for ASCII, the euro byte
// and a byte that starts nothing; 4 when the second byte is a digit; else 2. Only the first
// two bytes decide it, so a sequence is never mistaken for another at a piece's end.
int SequenceLength(const unsigned char *at, qsizetype available) {
    const unsigned char lead = at[0];
    if (lead < 0x81 || lead == 0xFF) {
        return 1;
    }
    if (available < 2) {
        return 2; // not known yet; at least two
    }
    return IsDigit(at[1]) ? 4 : 2;
}

} // namespace

QByteArray TCodePage936Encoder::Encode(QStringView text, bool *outside) {
    QByteArray bytes;
    if (!text.contains(QChar(Euro))) {
        bytes = FEncoder.encode(text);
    } else {
        bytes.reserve(text.size() * 2);
        qsizetype start = 0;
        for (qsizetype euro = text.indexOf(QChar(Euro)); euro >= 0;
             euro = text.indexOf(QChar(Euro), start)) {
            bytes += FEncoder.encode(text.sliced(start, euro - start));
            bytes += static_cast<char>(EuroByte);
            start = euro + 1;
        }
        bytes += FEncoder.encode(text.sliced(start));
    }
    if (outside != nullptr) {
        *outside = false;
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        const qsizetype size = bytes.size();
        for (qsizetype i = 0; i < size;) {
            const int length = SequenceLength(data + i, size - i);
            if (length == 4) {
                *outside = true;
                break;
            }
            i += length;
        }
    }
    return bytes;
}

void TCodePage936Decoder::DecodeWhole(QByteArrayView bytes, QString &out) {
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    if (std::memchr(data, EuroByte, static_cast<size_t>(size)) == nullptr) {
        out += FDecoder.decode(bytes);
        FError = FError || FDecoder.hasError();
        return;
    }
    // Runs between euro bytes go to the converter whole; a euro byte stands only where a
    // character starts (0x80 is also the second byte of many two-byte characters).
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < size) {
        if (data[i] == EuroByte) {
            out += FDecoder.decode(bytes.sliced(start, i - start));
            out += QChar(Euro);
            ++i;
            start = i;
            continue;
        }
        i += SequenceLength(data + i, size - i);
    }
    out += FDecoder.decode(bytes.sliced(start));
    FError = FError || FDecoder.hasError();
}

QString TCodePage936Decoder::Decode(QByteArrayView bytes) {
    QByteArrayView input = bytes;
    QByteArray joined;
    if (!FPending.isEmpty()) {
        joined = FPending + bytes.toByteArray();
        FPending.clear();
        input = joined;
    }
    // Keep back a character cut at the end for the next piece. A byte below 0x30, or from
    // 0x3A to 0x3F, is never part of a longer character: the characters are counted from the
    // last such byte on, not from the start.
    const auto *data = reinterpret_cast<const unsigned char *>(input.data());
    const qsizetype size = input.size();
    qsizetype complete = size;
    while (complete > 0 && data[complete - 1] >= 0x30 &&
           !(data[complete - 1] >= 0x3A && data[complete - 1] <= 0x3F)) {
        --complete;
    }
    while (complete < size) {
        const int length = SequenceLength(data + complete, size - complete);
        if (complete + length > size) {
            break;
        }
        complete += length;
    }
    FPending = input.sliced(complete).toByteArray();
    QString out;
    out.reserve(complete);
    DecodeWhole(input.first(complete), out);
    return out;
}

QString TCodePage936Decoder::Finish() {
    if (FPending.isEmpty()) {
        return {};
    }
    FError = true;
    FPending.clear();
    return QString(QChar(QChar::ReplacementCharacter));
}

QByteArray EncodeCodePage936(const QString &text) {
    TCodePage936Encoder encoder;
    return encoder.Encode(text);
}

QString DecodeCodePage936(const QByteArray &bytes) {
    TCodePage936Decoder decoder;
    QString text = decoder.Decode(bytes);
    return text + decoder.Finish();
}
