#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

#include "util/PieceDecoder.h"

// Code page 936 at the file boundaries that need it (Config.ini, the package document, the
// readme beside a package). It is GB18030 for every character of GBK, with one byte of its
// own: 0x80 is the euro sign (GB18030 refuses the byte and writes the sign as A2 E3). Every
// other character goes out as its GB18030 sequence, so nothing is lost on the way through a
// file; a reader limited to code page 936 cannot read the four-byte ones.
QByteArray EncodeCodePage936(const QString &text);
QString DecodeCodePage936(const QByteArray &bytes);

// Encodes many values with one converter (making one costs more than a short value).
class TCodePage936Encoder {
public:
    // The bytes of the text. When given, outside is set to whether the text holds a
    // character that code page 936 lacks (written as a GB18030 four-byte sequence).
    QByteArray Encode(QStringView text, bool *outside = nullptr);

private:
    QStringEncoder FEncoder{"GB18030", QStringConverter::Flag::Stateless};
};

// Decodes code page 936 that arrives in pieces: a character cut at the end of one piece is
// completed by the next. An invalid sequence decodes as U+FFFD and is remembered (HasError).
class TCodePage936Decoder : public TPieceDecoder {
public:
    TCodePage936Decoder() : TPieceDecoder("GB18030") {}
};
