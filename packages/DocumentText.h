#pragma once

#include "util/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

// The package document's text on its way to the XML parser. A document in code page 936
// (declared GB2312, GBK, GB18030 or CP936) is decoded here, the euro byte 0x80 included, and
// handed on as UTF-8; so is a document in UTF-8. Line ends are made LF here, as XML asks,
// with one leniency: a CR that ends one CDATA section directly before a section that starts
// with LF is one line break with it (writers that cut long values into sections cut between
// the two). A document in any other encoding goes through as it is, for the parser to decode
// by its declaration.
class TDocumentText {
public:
    // Where the document's bytes come from: up to capacity bytes, 0 at the end.
    using TSource = std::function<qsizetype(char *out, qsizetype capacity)>;

    explicit TDocumentText(TSource source);

    // True when Read hands out UTF-8 whatever the document declares (the parser is then to
    // ignore the declaration). Reads the start of the document to decide.
    bool HandsOutUtf8();
    // Up to capacity bytes of the text for the parser; 0 at the end. Raises EPackageError
    // ("文件受损，无法打开后面的文章！") on a byte sequence that code page 936 does not have,
    // and whatever the source raises.
    qsizetype Read(char *out, qsizetype capacity);
    // The bytes taken from the source so far.
    qint64 BytesIn() const { return FBytesIn; }

private:
    enum class TMode { Unknown, CodePage936, Utf8, AsIs };

    void DecideMode();
    // Takes the next piece from the source into FOut; false once everything was handed out.
    bool Refill();
    void AppendDecoded(QByteArrayView bytes);
    // Appends with line ends made LF; a CR near the end waits for the next piece unless last.
    void AppendNormalized(const char *data, qsizetype size, bool last);
    // The source has ended: what was kept back goes out; an incomplete character is damage.
    void FinishText();

    TSource FSource;
    TMode FMode = TMode::Unknown;
    QByteArray FHead; // the start of the document, read to decide the mode
    QByteArray FOut;  // text ready for the parser, from FOutAt on
    qsizetype FOutAt = 0;
    QByteArray FCarry; // a CR and what follows it, until it is known what the CR ends
    std::optional<TCodePage936Decoder> FDecoder;
    qint64 FBytesIn = 0;
    bool FSourceEnded = false;
    bool FFinished = false;
};
