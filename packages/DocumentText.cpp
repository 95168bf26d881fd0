/*
 * Turns the raw document bytes from a source function into text for the XML parser. On the first
 * Read or HandsOutUtf8, DecideMode reads up to 1 KiB and chooses pass-through, UTF-8 or code page
 * 936 from the byte-order mark, zero bytes and the declaration. Read hands out FOut from FOutAt on
 * and calls Refill when that is used up. Refill pulls 64 KiB pieces and routes them by mode.
 * Decoded and UTF-8 text go through AppendNormalized, which keeps a CR it cannot yet decide in
 * FCarry. At the source's end FinishText runs once, and FFinished makes later Refill calls return
 * false.
 */
#include "packages/DocumentText.h"

#include "app/Const.h"
#include "packages/PackageErrors.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace {

// The text is taken from the source in pieces of this size.
constexpr qsizetype PieceSize = 64 * 1024;
// Enough of the document's start to hold its declaration.
constexpr qsizetype HeadSize = 1024;

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

// What follows a CR that ends a CDATA section when the next section starts with LF.
constexpr char SectionJoin[] = "]]><![CDATA[\n";
constexpr qsizetype SectionJoinSize = sizeof SectionJoin - 1;

// The encoding named by the XML declaration at the start of the text, in upper case; empty
// when there is no declaration or it names none.
QByteArray DeclaredEncoding(QByteArrayView head) {
    // A declaration counts only at the very start of the text.
    if (!head.startsWith("<?xml")) {
        return {};
    }
    const qsizetype end = head.indexOf("?>");
    const qsizetype at = head.indexOf("encoding");
    if (end < 0 || at < 0 || at > end) {
        return {};
    }
    // Skips the eight letters of "encoding". Example: for encoding='gbk' before "?>" the quote is
    // found, close is 3, and "GBK" is returned.
    QByteArrayView rest = head.sliced(at + 8, end - at - 8).trimmed();
    if (!rest.startsWith('=')) {
        return {};
    }
    rest = rest.sliced(1).trimmed();
    if (rest.isEmpty() || (rest.front() != '"' && rest.front() != '\'')) {
        return {};
    }
    const qsizetype close = rest.sliced(1).indexOf(rest.front());
    if (close < 0) {
        return {};
    }
    return rest.sliced(1, close).toByteArray().toUpper();
}

bool NamesCodePage936(const QByteArray &name) {
    return name == "GB2312" || name == "GBK" || name == "GB18030" || name == "CP936" ||
           name == "WINDOWS-936";
}

} // namespace

TDocumentText::TDocumentText(TSource source) : FSource(std::move(source)) {}

bool TDocumentText::HandsOutUtf8() {
    if (FMode == TMode::Unknown) {
        DecideMode();
    }
    return FMode != TMode::AsIs;
}

void TDocumentText::DecideMode() {
    FHead.resize(HeadSize);
    qsizetype size = 0;
    while (size < HeadSize) {
        const qsizetype read = FSource(FHead.data() + size, HeadSize - size);
        if (read == 0) {
            FSourceEnded = true;
            break;
        }
        size += read;
    }
    FHead.resize(size);
    FBytesIn += size;

    QByteArrayView head(FHead);
    // A UTF-16 byte-order mark, or a zero byte in either of the first two bytes as UTF-16 ASCII
    // text has, leaves the text to the parser.
    const bool utf16 = head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE") ||
                       (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0'));
    const bool marked = head.startsWith(Utf8Mark);
    // After the UTF-8 mark the declaration is looked for past its three bytes.
    const QByteArray declared = DeclaredEncoding(marked ? head.sliced(3) : head);
    if (utf16) {
        FMode = TMode::AsIs;
    } else if (NamesCodePage936(declared)) {
        FMode = TMode::CodePage936;
        FDecoder.emplace();
    } else if (declared.isEmpty() || declared == "UTF-8" || declared == "UTF8") {
        FMode = TMode::Utf8;
    } else {
        FMode = TMode::AsIs;
    }
    // The mark is dropped only when this class re-encodes; text passed through keeps it for the
    // parser.
    if (marked && FMode != TMode::AsIs) {
        head = head.sliced(3);
    }
    if (FMode == TMode::AsIs) {
        FOut = FHead;
    } else if (FMode == TMode::Utf8) {
        AppendNormalized(head.data(), head.size(), false);
    } else {
        AppendDecoded(head);
    }
    // The head has now gone into FOut and is not needed again.
    FHead.clear();
}

bool TDocumentText::Refill() {
    if (FFinished) {
        return false;
    }
    qsizetype read = 0;
    QByteArray piece;
    if (!FSourceEnded) {
        piece.resize(PieceSize);
        read = FSource(piece.data(), PieceSize);
        FBytesIn += read;
        // A source that ended during DecideMode is not asked again.
        FSourceEnded = read == 0;
    }
    if (FSourceEnded) {
        FinishText();
        FFinished = true;
        // True even when FinishText adds nothing; Read then calls again and gets false.
        return true;
    }
    piece.truncate(read);
    switch (FMode) {
    case TMode::AsIs:
        FOut += piece;
        break;
    case TMode::Utf8:
        AppendNormalized(piece.constData(), piece.size(), false);
        break;
    default:
        AppendDecoded(piece);
        break;
    }
    return true;
}

void TDocumentText::AppendDecoded(QByteArrayView bytes) {
    // The decoder keeps a character split between pieces for the next call. FBytesIn puts the bad
    // bytes before that many bytes taken from the source.
    const QByteArray utf8 = FDecoder->Decode(bytes).toUtf8();
    if (FDecoder->HasError()) {
        throw EPackageError(
            Const::Message(Const::DamagedFile),
            QStringLiteral("文档中有代码页936没有的字节（解压后第 %1 字节之前）").arg(FBytesIn));
    }
    AppendNormalized(utf8.constData(), utf8.size(), false);
}

void TDocumentText::FinishText() {
    if (FMode == TMode::AsIs) {
        return;
    }
    if (FDecoder) {
        FDecoder->Finish();
        if (FDecoder->HasError()) {
            throw EPackageError(Const::Message(Const::DamagedFile),
                                QStringLiteral("文档末尾的字符不完整"));
        }
    }
    // A null empty piece with last set settles what FCarry holds, so a CR kept back becomes an LF.
    AppendNormalized(nullptr, 0, true); // a CR kept back is a line end
}

qsizetype TDocumentText::Read(char *out, qsizetype capacity) {
    if (FMode == TMode::Unknown) {
        DecideMode();
    }
    // Loops because a refill may add nothing, for example when a piece ends in a CR kept in
    // FCarry.
    while (FOut.size() == FOutAt) {
        FOut.clear();
        FOutAt = 0;
        if (!Refill()) {
            return 0;
        }
    }
    const qsizetype count = std::min(capacity, FOut.size() - FOutAt);
    std::memcpy(out, FOut.constData() + FOutAt, static_cast<size_t>(count));
    FOutAt += count;
    return count;
}

void TDocumentText::AppendNormalized(const char *data, qsizetype size, bool last) {
    QByteArray joined;
    if (!FCarry.isEmpty()) {
        joined = FCarry;
        joined.append(data, size);
        FCarry.clear();
        data = joined.constData();
        size = joined.size();
    }
    qsizetype i = 0;
    while (i < size) {
        const void *found = std::memchr(data + i, '\r', static_cast<size_t>(size - i));
        if (found == nullptr) {
            FOut.append(data + i, size - i);
            return;
        }
        const qsizetype cr = static_cast<const char *>(found) - data;
        FOut.append(data + i, cr - i);
        const char *after = data + cr + 1;
        const qsizetype rest = size - cr - 1;
        i = cr + 1;
        if (rest >= 1 && after[0] == '\n') {
            continue; // CR LF: the LF stays
        }
        const qsizetype known = std::min(rest, SectionJoinSize);
        // Compares only as many bytes as are present. After a CR at a piece's end, known is 0 and
        // mayJoin is true, so the CR is carried.
        const bool mayJoin = std::memcmp(after, SectionJoin, static_cast<size_t>(known)) == 0;
        if (mayJoin && known < SectionJoinSize && !last) {
            // Example: "a\r" then "\nb" carries "\r", then sees CR LF and gives "a\nb".
            FCarry = QByteArray(data + cr, size - cr); // decided by the next piece
            return;
        }
        // A CR followed by the whole section join is dropped and the join's LF is the one break;
        // any other lone CR becomes an LF.
        if (!(mayJoin && known == SectionJoinSize)) {
            FOut.append('\n');
        }
    }
}
