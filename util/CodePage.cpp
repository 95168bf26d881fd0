/*
 * Encodes text as code page 936 by running a GB18030 encoder and writing each euro sign as the
 * single byte 0x80 instead. Decoding goes through the shared GB18030 decoder.
 */
#include "CodePage.h"

namespace {

constexpr char16_t Euro = 0x20AC;
constexpr unsigned char EuroByte = 0x80;

} // namespace

QByteArray TCodePage936Encoder::Encode(QStringView text, bool *outside) {
    QByteArray bytes;
    // Without a euro sign the whole text goes through the encoder in one call.
    if (!text.contains(QChar(Euro))) {
        bytes = FEncoder.encode(text);
    } else {
        bytes.reserve(text.size() * 2);
        qsizetype start = 0;
        // Each run between euro signs is encoded separately; "a€b" becomes the bytes of "a", 0x80,
        // then the bytes of "b".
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
        // The output is walked one sequence at a time, stopping at the first four-byte sequence.
        for (qsizetype i = 0; i < size;) {
            const int length = Gb18030SequenceLength(data + i, size - i);
            if (length == 4) {
                *outside = true;
                break;
            }
            i += length;
        }
    }
    return bytes;
}

QByteArray EncodeCodePage936(const QString &text) {
    TCodePage936Encoder encoder;
    return encoder.Encode(text);
}

QString DecodeCodePage936(const QByteArray &bytes) {
    return DecodeText("GB18030", bytes);
}
