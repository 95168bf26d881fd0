#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// Decodes a text that arrives piece by piece (a character may be cut between two pieces),
// with the same result as QStringDecoder, and tells whether every byte was valid in the
// encoding. GB18030 is read as code page 936 extended by GB18030: the byte 0x80, which
// GB18030 refuses, is the euro sign of code page 936 (Chinese Windows writes it so). GB18030
// is the encoding of most Chinese files and ICU's converter for it is slow: its ASCII and
// two-byte characters, nearly all of a Chinese text, are read from a table made once from that
// converter; from the first four-byte character or invalid byte on, the rest of the text goes
// through the converter itself.
class TPieceDecoder {
public:
    explicit TPieceDecoder(const char *encoding);

    bool IsValid() const { return FConverter.isValid(); }
    // The text of the next piece; a character cut at its end comes with the next piece.
    QString Decode(QByteArrayView piece);
    // Ends the text: a character cut off at its end comes out as U+FFFD and is an error.
    QString Finish();
    // True once a byte sequence was met that is not valid in the encoding (the text holds
    // U+FFFD or a stand-in for it): an invalid or unassigned code, an unpaired UTF-16
    // surrogate, and after Finish() a character cut off at the end.
    bool HasError() const { return FError || FConverter.hasError(); }

private:
    // What the converter lets through that is no valid character of its encoding.
    enum class TOutputCheck { None, Big5, Surrogates };

    void CheckOutput(QStringView text);
    // GB18030 through the converter, whole characters at a time, the euro byte aside.
    QString DecodeGbWhole(QByteArrayView piece);

    QStringDecoder FConverter;
    TOutputCheck FCheck;
    int FUnitBytes;    // the size of one code unit: 2 for UTF-16, 4 for UTF-32, else 1
    qint64 FBytes = 0; // bytes fed, for a code unit cut off at the end
    bool FError = false;
    bool FHighSurrogatePending = false;
    bool FGb; // GB18030, with code page 936's euro byte
    // While true, the text so far was ASCII, the euro byte and two-byte GB18030 only, and the
    // converter has seen none of it.
    bool FTable;
    QByteArray FCarry; // GB18030: the start of a character cut off at the end of the last piece
};

// The length of the GB18030 sequence that starts at the bytes: 1 for ASCII, the euro byte and
// a byte that starts nothing; 4 when the second byte is a digit; else 2 (also when the second
// byte has not come yet). The first two bytes decide it, so a piece's end never misleads.
int Gb18030SequenceLength(const unsigned char *at, qsizetype available);

// A whole text decoded at once; a character cut off at the end comes out as U+FFFD.
QString DecodeText(const char *encoding, QByteArrayView bytes);
