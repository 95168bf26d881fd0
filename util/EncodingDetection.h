#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Which encoding the bytes of a file without a byte-order mark are in. The candidates are
// the encodings of Chinese users' files (UTF-8, GB18030, which reads every GBK text, Big5,
// UTF-16LE and UTF-16BE) and whatever other multi-byte encoding uchardet names. Only the
// candidates that decode a sample without a single invalid sequence take part; among them
// the one whose text reads likeliest (TextCost) wins. uchardet's answer is one signal among
// these, never a reason to take bytes that are invalid in its encoding.

// The candidates for a file, likeliest first.
struct TEncodingRanking {
    QStringList Clean;   // decode the sample cleanly, likeliest first
    QStringList Unclean; // do not; likeliest first (U+FFFD costs much)
    bool IsEmpty() const { return Clean.isEmpty() && Unclean.isEmpty(); }
};

// Ranks the candidates on a sample of head, the first bytes of a file (or of the piece in
// which the encoding taken so far failed): 8 KiB from the first byte beyond ASCII. wholeFile
// says head is all of the file, so a character cut at its end is an error. When only is not
// empty, just those candidates are ranked. Empty when the bytes are no text in any of them
// (a NUL byte, where no UTF-16 reading makes sense).
TEncodingRanking RankEncodings(const QByteArray &head, bool wholeFile,
                               const QStringList &only = {});

// BOM-less UTF-16: "UTF-16LE" or "UTF-16BE" when nearly every 16-bit unit of the sample is
// one that a text holds (ASCII, CJK, punctuation, full-width forms, paired surrogates) and
// the other byte order is clearly worse; else empty.
QString DetectUtf16WithoutBom(const QByteArray &sample);

// True when bytes read as an 8-bit or multi-byte text are not text: a NUL byte, or more
// than one byte in a hundred that is a control character other than tab, line breaks, form
// feed, ESC and the end-of-file mark 0x1A.
bool LooksBinary(const QByteArray &sample);

// True for a control character that no text holds (all but tab, line breaks, form feed,
// ESC and the end-of-file mark).
bool IsForeignControl(char16_t c);
