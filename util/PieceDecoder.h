#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// Decodes a text that arrives piece by piece (a character may be cut between two pieces),
// with the same result as QStringDecoder. GB18030 is the encoding of most Chinese files and
// ICU's converter for it is slow: its ASCII and two-byte characters, nearly all of a Chinese
// text, are read from a table made once from that converter; from the first four-byte
// character or invalid byte on, the rest of the text goes through the converter itself.
class TPieceDecoder {
public:
    explicit TPieceDecoder(const char *encoding);

    bool IsValid() const { return FConverter.isValid(); }
    // The text of the next piece; a character cut at its end comes with the next piece.
    QString Decode(QByteArrayView piece);

private:
    QStringDecoder FConverter;
    // While true, the text so far was ASCII and two-byte GB18030 only, and the converter has
    // seen none of it.
    bool FTable;
    QByteArray FCarry; // a lead byte cut off at the end of the last piece
};

// A whole text decoded at once.
QString DecodeText(const char *encoding, QByteArrayView bytes);
