#include "util/TextDecoding.h"

#include "util/EncodingDetection.h"
#include "util/Errors.h"
#include "util/PieceDecoder.h"
#include "util/RegularFileHandle.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

// The bytes read first, which decide the encoding, and the size of one piece of a file read
// in pieces.
constexpr qsizetype HeadBytes = 1 << 20;
constexpr qsizetype PieceBytes = 1 << 20;

// More than one control character in a hundred: not text.
constexpr int ControlPerMille = 10;

[[noreturn]] void ThrowSystemError(const QString &what, int error) {
    throw EMxError(what + QString::fromLocal8Bit(std::strerror(error)));
}

// Up to max bytes from the file's current position; fewer only at its end.
QByteArray ReadPiece(int fd, qsizetype max) {
    QByteArray piece(max, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < max) {
        const ssize_t got = ::read(fd, piece.data() + filled, static_cast<size_t>(max - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowSystemError(QStringLiteral("无法读取文件："), errno);
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    piece.truncate(filled);
    return piece;
}

void Rewind(int fd, qint64 offset) {
    if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        ThrowSystemError(QStringLiteral("无法读取文件："), errno);
    }
}

// A byte-order mark of the given encoding at the start of the bytes: its length, else 0.
int BomLengthOf(const QString &encoding, const QByteArray &head) {
    const TEncodingGuess mark = EncodingFromBom(head);
    if (!mark.Name.isEmpty() && mark.Name.compare(encoding, Qt::CaseInsensitive) == 0) {
        return mark.BomLength;
    }
    if (encoding.compare(u"GB18030", Qt::CaseInsensitive) == 0 &&
        head.startsWith("\x84\x31\x95\x33")) {
        return 4; // U+FEFF in GB18030
    }
    return 0;
}

EMxError NotInEncoding(const QString &encoding) {
    return EMxError(QStringLiteral("文件不是有效的 %1 编码文本").arg(encoding));
}

EMxError NotText() {
    return EMxError(QStringLiteral("不是文本文件（含有空字符或控制字符）"));
}

} // namespace

QString DecodeFileName(const QByteArray &name) {
    if (IsStrictUtf8(name)) {
        return QString::fromUtf8(name);
    }
    return DecodeText("GB18030", name);
}

QString DecodePath(const QByteArray &path) {
    QStringList parts;
    for (const QByteArray &part : path.split('/')) {
        parts << DecodeFileName(part);
    }
    return parts.join(u'/');
}

bool TUtf8Validator::Feed(const char *data, qsizetype size) {
    for (qsizetype i = 0; i < size && FValid; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (FPending > 0) {
            if (c < FLow || c > FHigh) {
                FValid = false;
                break;
            }
            --FPending;
            FLow = 0x80;
            FHigh = 0xBF;
            continue;
        }
        if (c < 0x80) {
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            FPending = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            FPending = 2;
            // No overlong forms (E0 80-9F) and no surrogates (ED A0-BF).
            FLow = c == 0xE0 ? 0xA0 : 0x80;
            FHigh = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            FPending = 3;
            // No overlong forms (F0 80-8F) and nothing above U+10FFFF (F4 90-BF).
            FLow = c == 0xF0 ? 0x90 : 0x80;
            FHigh = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            FValid = false;
        }
    }
    return FValid;
}

bool IsStrictUtf8(const QByteArray &bytes) {
    TUtf8Validator validator;
    validator.Feed(bytes.constData(), bytes.size());
    return validator.Finish();
}

TEncodingGuess EncodingFromBom(const QByteArray &head) {
    if (head.startsWith("\xEF\xBB\xBF")) {
        return {QStringLiteral("UTF-8"), 3};
    }
    // UTF-32 first: its LE mark begins with the UTF-16 LE mark.
    if (head.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4))) {
        return {QStringLiteral("UTF-32LE"), 4};
    }
    if (head.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        return {QStringLiteral("UTF-32BE"), 4};
    }
    if (head.startsWith("\xFF\xFE")) {
        return {QStringLiteral("UTF-16LE"), 2};
    }
    if (head.startsWith("\xFE\xFF")) {
        return {QStringLiteral("UTF-16BE"), 2};
    }
    return {};
}

void TLineSplitter::Feed(QStringView text) {
    qsizetype start = 0;
    qsizetype i = 0;
    if (FAfterCr && !text.isEmpty()) {
        FAfterCr = false;
        if (text.front() == u'\n') {
            start = i = 1;
        }
    }
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        if (FPending.isEmpty()) {
            AddLine(text.mid(start, i - start));
        } else {
            FPending += text.mid(start, i - start);
            AddLine(FPending);
            FPending.clear();
        }
        if (c == u'\r') {
            if (i + 1 < text.size()) {
                if (text[i + 1] == u'\n') {
                    ++i;
                }
            } else {
                FAfterCr = true;
            }
        }
        start = i + 1;
    }
    FPending += text.mid(start);
}

QStringList TLineSplitter::Finish() {
    // The DOS end-of-file mark is no part of the text.
    while (FPending.endsWith(QChar(0x1A))) {
        FPending.chop(1);
    }
    if (!FPending.isEmpty()) {
        AddLine(FPending);
        FPending.clear();
    }
    FAfterCr = false;
    return std::exchange(FLines, {});
}

void TLineSplitter::AddLine(QStringView line) {
    if (FKeepBlankLines || !line.trimmed().isEmpty()) {
        FLines.append(line.toString());
    }
}

TDecodedText ReadTextFile(const QByteArray &path, const TReadOptions &options,
                          const std::function<void(qint64, qint64)> &progress) {
    const TRegularFileHandle file(path);
    if (file.Error() != 0) {
        ThrowSystemError(QStringLiteral("无法打开文件："), file.Error());
    }
    if (!file.IsRegular()) {
        throw EMxError(QStringLiteral("不是普通文件"));
    }
    const qint64 size = file.Size();
    if (options.MaxBytes > 0 && size > options.MaxBytes) {
        throw EMxError(QStringLiteral("文件大于%1 MB，未读取").arg(options.MaxBytes >> 20));
    }

    const QByteArray head = ReadPiece(file.Fd(), HeadBytes);
    // The encodings to try in turn, each until it meets an invalid sequence: a forced one, or
    // the one of a byte-order mark, or those that decode a sample of the file cleanly,
    // likeliest first. When every one has failed, the likeliest reads the file as it can.
    const bool forced = !options.Encoding.isEmpty();
    TEncodingGuess mark =
        forced ? TEncodingGuess{options.Encoding, BomLengthOf(options.Encoding, head)}
               : EncodingFromBom(head);
    QStringList clean;
    QString lastResort;
    if (!mark.Name.isEmpty()) {
        if (forced) {
            clean = QStringList{mark.Name};
        } else {
            lastResort = mark.Name; // the mark says so, whatever the bytes
        }
    } else {
        const TEncodingRanking ranking = RankEncodings(head, head.size() == size);
        if (ranking.IsEmpty()) {
            throw NotText();
        }
        clean = ranking.Clean;
        lastResort = clean.isEmpty() ? ranking.Unclean.front() : clean.front();
    }

    // The first pass starts with the head already read; a pass after a fall-back reads the
    // file again from its start.
    for (bool firstPass = true;; firstPass = false) {
        const bool strict = !clean.isEmpty();
        const QString encoding = strict ? clean.front() : lastResort;
        if (!firstPass) {
            Rewind(file.Fd(), mark.BomLength);
        }
        TPieceDecoder decoder(encoding.toLatin1().constData());
        if (!decoder.IsValid()) {
            throw EMxError(QStringLiteral("无法解码 %1 编码的文件").arg(encoding));
        }
        TLineSplitter splitter(options.KeepBlankLines);
        qint64 done = mark.BomLength;
        qint64 characters = 0;
        qint64 controls = 0;
        const auto take = [&](const QString &text) {
            for (const QChar c : text) {
                if (c.unicode() == 0) {
                    throw NotText();
                }
                if (IsForeignControl(c.unicode())) {
                    ++controls;
                }
            }
            characters += text.size();
            splitter.Feed(text);
        };
        QByteArray failedPiece;
        for (bool fromHead = firstPass;; fromHead = false) {
            const QByteArray piece =
                fromHead ? head.mid(mark.BomLength) : ReadPiece(file.Fd(), PieceBytes);
            if (piece.isEmpty()) {
                take(decoder.Finish());
                break;
            }
            done += piece.size();
            const QString text = decoder.Decode(piece);
            if (strict && decoder.HasError()) {
                failedPiece = piece;
                break;
            }
            take(text);
            if (progress) {
                progress(done, size);
            }
        }
        if (strict && decoder.HasError()) {
            if (forced) {
                throw NotInEncoding(encoding);
            }
            // The piece that broke this encoding tells which of the others may hold.
            clean.removeFirst();
            if (!clean.isEmpty() && !failedPiece.isEmpty()) {
                clean = RankEncodings(failedPiece, false, clean).Clean;
            }
            continue;
        }
        if (controls * 1000 > characters * ControlPerMille) {
            throw NotText();
        }
        return {splitter.Finish(), encoding};
    }
}
