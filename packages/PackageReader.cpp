#include "packages/PackageReader.h"

#include "app/Const.h"
#include "packages/DocumentText.h"
#include "packages/PackageErrors.h"
#include "packages/PackageInflater.h"
#include "packages/PackageProgress.h"
#include "packages/RecordParser.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace PackageReader {

namespace {

// What a stored row takes besides its values (SQLite's record header).
constexpr qint64 RowOverheadBytes = 64;

[[noreturn]] void Damaged(const QString &details) {
    throw EPackageError(Const::Message(Const::DamagedFile), details);
}

bool IsBadFormat(const EPackageError &error) {
    return error.Message() == Const::Message(Const::BadFileFormat);
}

// The values of one record as the store takes them.
class TRecordValues {
public:
    explicit TRecordValues(TRawRecord &record) : FRecord(record) {
        if (!record.IsElement) {
            Damaged(QStringLiteral("第%1条记录不是元素").arg(record.Number));
        }
    }

    // The element's text: its text and CDATA sections joined. An element without children
    // reads as empty; any other kind of child is an error. The bytes are given up.
    QString Text(int field) {
        TRawRecord::TField &value = Field(field);
        QString text = QString::fromUtf8(value.Value);
        value.Value = QByteArray();
        return text;
    }

    // A 32-bit signed decimal number, spaces around it allowed; an empty value is an error.
    int Number(int field) {
        const QString text = Text(field).trimmed();
        const auto bad = [&] {
            Damaged(QStringLiteral("第%1条记录的 %2 不是数字：%3")
                        .arg(FRecord.Number)
                        .arg(QLatin1String(TRecordParser::FieldNames[field]), text.left(40)));
        };
        qsizetype i = 0;
        bool negative = false;
        if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
            negative = text.at(i) == u'-';
            ++i;
        }
        if (i == text.size()) {
            bad();
        }
        qint64 value = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9') {
                bad();
            }
            value = value * 10 + (c - u'0');
            if (value > qint64(std::numeric_limits<int>::max()) + 1) {
                bad();
            }
        }
        value = negative ? -value : value;
        if (value > std::numeric_limits<int>::max()) {
            bad();
        }
        return static_cast<int>(value);
    }

private:
    TRawRecord::TField &Field(int field) {
        TRawRecord::TField &value = FRecord.Fields[field];
        const QLatin1String name(TRecordParser::FieldNames[field]);
        if (!value.Present) {
            Damaged(QStringLiteral("第%1条记录缺少 %2").arg(FRecord.Number).arg(name));
        }
        if (value.Foreign) {
            Damaged(
                QStringLiteral("第%1条记录的 %2 含有文字以外的内容").arg(FRecord.Number).arg(name));
        }
        return value;
    }

    TRawRecord &FRecord;
};

// The text arrives as one line. The writer ends a text with a line break unless it is empty;
// that break is dropped here because the store ends the line with one of its own, so a text
// comes back as it went out instead of growing an empty line at every round trip.
TLineList TextLines(QString text) {
    if (text.isEmpty()) {
        return {};
    }
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return TLineList::FromLines({std::move(text)});
}

enum TField {
    Id,
    Language,
    EditionName,
    Grade,
    Type,
    Title,
    Author,
    Dir,
    Text,
    WordCount,
    UseRate
};

void HandOver(TRawRecord &record, const TRecordSink &sink, TArticle &article) {
    TRecordValues values(record);
    article.Id = values.Number(Id);
    article.Lang = values.Text(Language);
    article.EditionName = values.Text(EditionName);
    article.Grade = values.Number(Grade);
    article.Title = values.Text(Title);
    article.Type = values.Number(Type);
    article.Author = values.Text(Author);
    article.Dir = values.Text(Dir);
    article.WordCount = values.Number(WordCount);
    article.UseRate = values.Number(UseRate);
    const TLineList lines = TextLines(values.Text(Text));
    try {
        sink(article, lines);
    } catch (const std::exception &error) {
        throw EPackageError(
            Const::Message(Const::PackageStoreFailed, article.Title) +
                QString::fromUtf8(error.what()),
            QStringLiteral("第%1条记录未能保存；此前的记录已经保存。").arg(record.Number));
    }
}

// Makes the source of one reading of the document.
using TSourceMaker = std::function<TDocumentText::TSource(bool firstReading)>;

// Reads what is left of the source; what it raises is what the document's damage hid.
void Drain(const TDocumentText::TSource &source) {
    std::array<char, 64 * 1024> buffer{};
    while (source(buffer.data(), buffer.size()) > 0) {
    }
}

// The first reading: the whole document through, nothing handed over; the records are kept
// with their values while they are small enough. Returns the number of records, or -1 when
// the document holds no package (an empty one, or another document element).
int CheckDocument(const TDocumentText::TSource &source, IPackageProgress &progress,
                  qint64 maxRecordBytes, qint64 keepBytes, std::vector<TRawRecord> &kept) {
    TDocumentText text(source);
    text.HandsOutUtf8();
    if (text.BytesIn() == 0) {
        return -1;
    }
    TRecordParser parser(text, keepBytes);
    parser.OnProgress = [&] {
        progress.LetMessagesThrough();
    };
    const auto refuse = [&](const TRawRecord &record, qint64 bytes) {
        const QString title = QString::fromUtf8(record.Fields[TRecordParser::TitleField].Value);
        throw EPackageError(Const::Message(Const::PackageRecordTooLong,
                                           static_cast<int>(std::min<qint64>(
                                               maxRecordBytes, std::numeric_limits<int>::max())))
                                .replace(QStringLiteral("%s"), title),
                            QStringLiteral("第%1条记录超过 %2 字节").arg(record.Number).arg(bytes));
    };
    if (maxRecordBytes > 0) {
        // A value too long to store is refused as soon as it is seen to be, not at its end.
        parser.MaxRecordBytes = maxRecordBytes - RowOverheadBytes;
        parser.OnTooLong = refuse;
    }
    parser.OnRecord = [&](TRawRecord &record) {
        const qint64 bytes = record.Bytes() + RowOverheadBytes;
        if (maxRecordBytes > 0 && bytes > maxRecordBytes) {
            refuse(record, bytes);
        }
        if (parser.KeptAll()) {
            kept.push_back(std::move(record));
        } else {
            kept.clear();
        }
    };
    try {
        parser.Run();
        // The parser may stop before the stream has ended: a damaged end is damage too.
        std::array<char, 64 * 1024> buffer{};
        while (text.Read(buffer.data(), buffer.size()) > 0) {
        }
    } catch (const EPackageError &error) {
        if (!IsBadFormat(error)) {
            // Bytes that inflate into nonsense end in a zlib error further on: that is the
            // file's fault, not the document's.
            try {
                Drain(source);
            } catch (const EPackageError &inner) {
                if (IsBadFormat(inner)) {
                    throw inner;
                }
            }
        }
        throw;
    }
    if (!parser.KeptAll()) {
        kept.clear();
    }
    return parser.IsPackage() ? parser.RecordCount() : -1;
}

int ReadTwice(const TSourceMaker &makeSource, const TRecordSink &sink, IPackageProgress &progress,
              qint64 maxRecordBytes, qint64 keepBytes) {
    std::vector<TRawRecord> kept;
    const int records = CheckDocument(makeSource(true), progress, maxRecordBytes, keepBytes, kept);
    if (records <= 0) {
        return 0;
    }
    progress.SetRange(records);
    const QString importing = Const::Message(Const::Importing);
    int handed = 0;
    const auto handOver = [&](TRawRecord &record) {
        TArticle article;
        HandOver(record, sink, article);
        handed = record.Number;
        progress.SetPosition(handed);
        progress.SetLabel(importing + article.Title);
        progress.LetMessagesThrough();
    };
    if (static_cast<int>(kept.size()) == records) {
        for (TRawRecord &record : kept) {
            handOver(record);
            record = TRawRecord{};
        }
        return handed;
    }
    kept.clear();
    TDocumentText text(makeSource(false));
    TRecordParser parser(text, std::numeric_limits<qint64>::max());
    parser.OnProgress = [&] {
        progress.LetMessagesThrough();
    };
    parser.OnRecord = handOver;
    parser.Run();
    return handed;
}

} // namespace

QByteArray Inflate(QIODevice &device, IPackageProgress &progress, qint64 maxBytes) {
    const int steps = static_cast<int>(std::min<qint64>(device.size() / PackageFormat::BlockSize,
                                                        std::numeric_limits<int>::max()));
    progress.SetRange(steps);
    progress.SetLabel(Const::Message(Const::Decompressing));
    TPackageInflater inflater(device, maxBytes);
    QByteArray document;
    std::array<char, PackageFormat::BlockSize> output{};
    for (qsizetype read = inflater.Read(output.data(), output.size()); read > 0;
         read = inflater.Read(output.data(), output.size())) {
        document.append(output.data(), read);
        progress.SetPosition(
            static_cast<int>(std::min<qint64>((device.pos()) / PackageFormat::BlockSize, steps)));
        progress.LetMessagesThrough();
    }
    return document;
}

int ReadDocument(const QByteArray &document, const TRecordSink &sink, IPackageProgress &progress) {
    const TSourceMaker makeSource = [&](bool) {
        auto at = std::make_shared<qsizetype>(0);
        return [&document, at](char *out, qsizetype capacity) {
            const qsizetype count = std::min(capacity, document.size() - *at);
            std::memcpy(out, document.constData() + *at, static_cast<size_t>(count));
            *at += count;
            return count;
        };
    };
    return ReadTwice(makeSource, sink, progress, 0, KeptValueBytes);
}

int ReadPackage(QIODevice &device, const TRecordSink &sink, IPackageProgress &progress,
                qint64 maxRecordBytes, qint64 maxBytes, qint64 keepBytes) {
    const qint64 start = device.pos();
    const int steps = static_cast<int>(std::min<qint64>(
        (device.size() - start) / PackageFormat::BlockSize, std::numeric_limits<int>::max()));
    const TSourceMaker makeSource = [&](bool firstReading) {
        if (!device.seek(start)) {
            throw EPackageError(Const::Message(Const::BadFileFormat), device.errorString());
        }
        auto inflater = std::make_shared<TPackageInflater>(device, maxBytes);
        if (firstReading) {
            progress.SetRange(steps);
            progress.SetLabel(Const::Message(Const::Decompressing));
            inflater->OnBlockRead = [&progress, steps](qint64 fileBytes) {
                progress.SetPosition(static_cast<int>(
                    std::min<qint64>(fileBytes / PackageFormat::BlockSize, steps)));
                progress.LetMessagesThrough();
            };
        }
        return [inflater](char *out, qsizetype capacity) {
            return inflater->Read(out, capacity);
        };
    };
    return ReadTwice(makeSource, sink, progress, maxRecordBytes, keepBytes);
}

} // namespace PackageReader
