// Reading text files of every encoding a Chinese user's files come in.
#include "util/Errors.h"
#include "util/PieceDecoder.h"
#include "util/TextDecoding.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// GBK-encodable sample with full-width punctuation and one LF break, used by most rows.
const QString Poem = QStringLiteral("春眠不觉晓，处处闻啼鸟。\n夜来风雨声，花落知多少。");
// Traditional characters for the Big5 rows.
const QString Traditional =
    QStringLiteral("這是繁體中文的文字，用來測試編碼。\n無論簡體還是繁體。");
// Characters outside GBK: four bytes each in GB18030.
const QString BeyondGbk = QStringLiteral("生僻字：") + QString::fromUcs4(U"\U00020000\U0002A6A5") +
                          QStringLiteral("与€和㐀。");

// Encodes with Qt's converter; in debug builds the assert catches a test text that the encoding
// cannot hold.
QByteArray Encode(const char *encoding, const QString &text) {
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

// Turns every LF into CR LF; text that already had CR LF would get a second CR, so it is only used
// on text with LF breaks.
QByteArray WithCrLf(const QByteArray &bytes) {
    QByteArray out = bytes;
    return out.replace("\n", "\r\n");
}

// Owns one temporary folder for the test that creates it; paths come back in QFile::encodeName
// form, the bytes handed to ReadTextFile.
class TFiles {
public:
    QByteArray Write(const QString &name, const QByteArray &bytes) {
        const QString path = FDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            // A file that cannot be written ends the whole run, since no later check on it would
            // mean anything.
            qFatal("cannot write %s", qPrintable(path));
        }
        return QFile::encodeName(path);
    }
    // Gives a path without making a file, for the missing-file row and the fifo.
    QByteArray Path(const QString &name) const { return QFile::encodeName(FDir.filePath(name)); }

private:
    QTemporaryDir FDir;
};

} // namespace

// Each slot writes files into a fresh TFiles folder; ReadTextFile returns the lines together with
// the encoding it settled on, or throws EMxError.
class TestTextDecoding : public QObject {
    Q_OBJECT

private slots:
    void ReadsEveryEncoding_data();
    void ReadsEveryEncoding();
    void NeverSplitsACharacterBetweenPieces_data();
    void NeverSplitsACharacterBetweenPieces();
    void Utf8HeadWithGbkLaterFallsBack();
    void FallsBackToAnEncodingThatReadsTheWholeFile();
    void ReadsWhatNoEncodingHoldsAsBestItCan();
    void ForcedEncoding_data();
    void ForcedEncoding();
    void LineBreaks_data();
    void LineBreaks();
    void DropsBlankLinesOnRequest();
    void RefusesWhatIsNotText_data();
    void RefusesWhatIsNotText();
    void RefusesLargerThanTheLimit();
    void ReportsProgressToTheEnd();
    void DecodeFileName_data();
    void DecodeFileName();
    void StrictUtf8_data();
    void StrictUtf8();
    void PieceDecoderMatchesTheConverterAtEveryCut_data();
    void PieceDecoderMatchesTheConverterAtEveryCut();
};

// Rows give the file's bytes, the expected text with LF breaks, and the encoding name the read
// must report.
void TestTextDecoding::ReadsEveryEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");

    // The file has CR LF breaks while the expected text has LF, so the breaks must be split off
    // and not kept in the lines.
    QTest::newRow("GBK") << WithCrLf(Encode("GBK", Poem)) << Poem << "GB18030";
    QTest::newRow("GB18030 four-byte") << Encode("GB18030", BeyondGbk) << BeyondGbk << "GB18030";
    // Chinese Windows writes the euro sign as the byte 0x80, which GB18030 lacks.
    QTest::newRow("code page 936 euro") << Encode("GBK", QStringLiteral("价格：")) + "\x80" +
                                               Encode("GBK", QStringLiteral("５元。\n") + Poem)
                                        << QStringLiteral("价格：€５元。\n") + Poem << "GB18030";
    QTest::newRow("UTF-8") << Encode("UTF-8", Poem) << Poem << "UTF-8";
    QTest::newRow("UTF-8 beyond GBK") << Encode("UTF-8", BeyondGbk) << BeyondGbk << "UTF-8";
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBF") + Encode("UTF-8", Poem) << Poem << "UTF-8";
    QTest::newRow("UTF-16LE with mark")
        << QByteArray("\xFF\xFE") + Encode("UTF-16LE", Poem) << Poem << "UTF-16LE";
    QTest::newRow("UTF-16BE with mark")
        << QByteArray("\xFE\xFF") + Encode("UTF-16BE", Poem) << Poem << "UTF-16BE";
    // Without a mark, UTF-16 must be recognised from the bytes alone, in both byte orders.
    QTest::newRow("UTF-16LE without mark") << Encode("UTF-16LE", Poem) << Poem << "UTF-16LE";
    QTest::newRow("UTF-16BE without mark") << Encode("UTF-16BE", Poem) << Poem << "UTF-16BE";
    // ASCII in UTF-16LE has a zero in every second byte, yet it must read as text, not be refused
    // the way the NUL rows below are.
    QTest::newRow("UTF-16LE ASCII without mark")
        << Encode("UTF-16LE", QStringLiteral("plain words\nsecond line"))
        << "plain words\nsecond line"
        << "UTF-16LE";
    QTest::newRow("UTF-16LE beyond GBK")
        << QByteArray("\xFF\xFE") + Encode("UTF-16LE", BeyondGbk) << BeyondGbk << "UTF-16LE";
    QTest::newRow("Big5") << WithCrLf(Encode("Big5", Traditional)) << Traditional << "Big5";
    // 1000 copies of a 31-character line, 32000 bytes once CR LF is applied, so the Big5 bytes
    // start well into the file.
    const QString asciiHead = QStringLiteral("Chapter list and licence text.\n").repeated(1000);
    QTest::newRow("Big5 after a long ASCII head")
        << WithCrLf(Encode("Big5", asciiHead + Traditional)) << asciiHead + Traditional << "Big5";
    // Too short for the detector, which takes them for single-byte code pages.
    QTest::newRow("two GBK characters") << Encode("GBK", QStringLiteral("中文")) << "中文"
                                        << "GB18030";
    QTest::newRow("two Big5 characters") << Encode("Big5", QStringLiteral("中文")) << "中文"
                                         << "Big5";
    QTest::newRow("GBK with ASCII")
        << Encode("GBK", QStringLiteral("第1章 Hello 你好，世界")) << "第1章 Hello 你好，世界"
        << "GB18030";
    // Short GBK texts whose bytes happen to be valid UTF-8; accented words and longer
    // UTF-8 texts of that kind stay UTF-8.
    QTest::newRow("GBK 目录, valid UTF-8 by chance")
        << Encode("GBK", QStringLiteral("目录")) << "目录"
        << "GB18030";
    QTest::newRow("GBK 一 on a line of its own") << Encode("GBK", QStringLiteral("一\r\n")) << "一"
                                                 << "GB18030";
    QTest::newRow("UTF-8 accented words")
        << Encode("UTF-8", QStringLiteral("café crème")) << "café crème"
        << "UTF-8";
    QTest::newRow("UTF-8 Russian sentence")
        << Encode("UTF-8", QStringLiteral("Привет, как дела?")) << "Привет, как дела?"
        << "UTF-8";
    // Short UTF-8 that reads as GBK too: the GBK readings are Chinese no one writes.
    QTest::newRow("UTF-8 copyright sign")
        << Encode("UTF-8", QStringLiteral("© 2023 ACME")) << "© 2023 ACME"
        << "UTF-8";
    QTest::newRow("UTF-8 two Russian words")
        << Encode("UTF-8", QStringLiteral("При вет")) << "При вет"
        << "UTF-8";
    // GBK that uchardet takes for other encodings.
    QTest::newRow("GBK saying") << Encode("GBK", QStringLiteral("皮鞭伤肉，恶语伤心。"))
                                << "皮鞭伤肉，恶语伤心。"
                                << "GB18030";
    const QString table = QStringLiteral("│ 名称 │ 说明 │\n│ 目录 │ 文件夹 │");
    QTest::newRow("GB18030 box drawing, not Big5")
        << Encode("GB18030", table) << table << "GB18030";
    // Pure ASCII and empty files report UTF-8; a final break adds no empty last line.
    QTest::newRow("ASCII") << QByteArray("just ASCII\n") << "just ASCII"
                           << "UTF-8";
    QTest::newRow("empty") << QByteArray() << ""
                           << "UTF-8";
    // A 0x1A byte after the last break is dropped and adds no extra line.
    QTest::newRow("end-of-file mark dropped")
        << Encode("GBK", Poem) + "\r\n\x1A" << Poem << "GB18030";
}

void TestTextDecoding::ReadsEveryEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    TFiles files;
    const TDecodedText read = ReadTextFile(files.Write(QStringLiteral("a.txt"), bytes));
    // The lines are joined with LF, so each row's text must use LF breaks.
    QCOMPARE(read.Lines.join(u'\n'), text);
    QCOMPARE(read.Encoding, encoding);
}

void TestTextDecoding::NeverSplitsACharacterBetweenPieces_data() {
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("asciiLead"); // shifts every character against the 1 MiB pieces
    QTest::newRow("GBK even") << QByteArray("GBK") << 0;
    QTest::newRow("GBK odd") << QByteArray("GBK") << 1;
    QTest::newRow("GB18030 four-byte shifted") << QByteArray("GB18030") << 3;
    QTest::newRow("UTF-8 shifted by 1") << QByteArray("UTF-8") << 1;
    QTest::newRow("UTF-8 shifted by 2") << QByteArray("UTF-8") << 2;
    QTest::newRow("UTF-16LE with mark") << QByteArray("UTF-16LE") << 0;
}

void TestTextDecoding::NeverSplitsACharacterBetweenPieces() {
    QFETCH(QByteArray, encoding);
    QFETCH(int, asciiLead);
    // About 3 MB: lines of Chinese (and for GB18030 four-byte characters), CR LF breaks.
    QString line = QString(asciiLead, u'a');
    // 60 characters per line: two bytes each in GBK, three in UTF-8, four in GB18030 for U+20000.
    for (int i = 0; i < 60; ++i) {
        line += encoding == "GB18030" ? QString::fromUcs4(U"\U00020000") : QStringLiteral("字");
    }
    QStringList lines;
    // 25000 numbered lines make the file more than 3 MiB, as checked below, so it crosses several
    // piece boundaries.
    for (int i = 0; i < 25000; ++i) {
        lines << line + QString::number(i);
    }
    QByteArray bytes = Encode(encoding.constData(), lines.join(QStringLiteral("\r\n")));
    // Encode writes no byte-order mark, so the UTF-16 row adds one by hand to match its name.
    if (encoding == "UTF-16LE") {
        bytes.prepend("\xFF\xFE");
    }
    // Guards the row data: a smaller file would cross too few piece boundaries to test them.
    QVERIFY(bytes.size() > 3 * (1 << 20));
    TFiles files;
    const TDecodedText read = ReadTextFile(files.Write(QStringLiteral("big.txt"), bytes));
    QCOMPARE(read.Lines.size(), lines.size());
    // The count is checked first, then the lines themselves, so a character split at a boundary
    // shows up as a line that differs.
    QVERIFY(read.Lines == lines);
}

void TestTextDecoding::Utf8HeadWithGbkLaterFallsBack() {
    // The first megabyte is ASCII (valid UTF-8); GBK characters come only after it.
    const QByteArray head(3 << 19, 'a');
    const QByteArray bytes = head + "\r\n" + WithCrLf(Encode("GBK", Poem));
    TFiles files;
    const TDecodedText read = ReadTextFile(files.Write(QStringLiteral("late.txt"), bytes));
    QCOMPARE(read.Encoding, QStringLiteral("GB18030"));
    QCOMPARE(read.Lines.mid(1).join(u'\n'), Poem);
}

void TestTextDecoding::FallsBackToAnEncodingThatReadsTheWholeFile() {
    // The first megabyte is traditional Chinese in Big5, which GB18030 reads cleanly too; a
    // four-byte GB18030 character after it is no Big5. Only GB18030 reads the whole file
    // without a replacement character, so it is read in GB18030.
    QByteArray bytes;
    // Whole copies of the Big5 text are added until there are at least 1.5 MiB.
    while (bytes.size() < (3 << 19)) {
        bytes += WithCrLf(Encode("Big5", Traditional)) + "\r\n";
    }
    bytes += Encode("GB18030", BeyondGbk);
    if (bytes.size() % 2 == 0) {
        bytes += "."; // an odd size, so that UTF-16 does not hold either
    }
    TFiles files;
    const TDecodedText read = ReadTextFile(files.Write(QStringLiteral("mixed.txt"), bytes));
    QCOMPARE(read.Encoding, QStringLiteral("GB18030"));
    QVERIFY(!read.Lines.join(QString()).contains(QChar::ReplacementCharacter));
    // The four-byte characters open the last line, right after the final CR LF.
    QVERIFY(read.Lines.last().startsWith(BeyondGbk));
}

void TestTextDecoding::ReadsWhatNoEncodingHoldsAsBestItCan() {
    // A byte that no candidate takes: the likeliest reading, with one replacement character.
    QByteArray bytes = Encode("GBK", Poem) + "\xFF";
    if (bytes.size() % 2 == 0) {
        bytes += "\xFF"; // an odd size, so that UTF-16 does not hold either
    }
    TFiles files;
    const TDecodedText read = ReadTextFile(files.Write(QStringLiteral("bad.txt"), bytes));
    // GB18030 is still chosen as the likeliest reading, even though it fails on the last bytes.
    QCOMPARE(read.Encoding, QStringLiteral("GB18030"));
    QVERIFY(read.Lines.join(u'\n').startsWith(Poem));
    // The bad trailing byte comes out as a replacement character at the end of the last line, not
    // as a refused file.
    QVERIFY(read.Lines.last().endsWith(QChar::ReplacementCharacter));
}

// Rows force an encoding through TReadOptions; a null expected text means the read must throw the
// invalid-encoding message.
void TestTextDecoding::ForcedEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text"); // null: the file is refused
    // A null QString, unlike an empty one, marks a row where the file is refused.
    const QString none;
    QTest::newRow("GBK as GB18030") << Encode("GBK", Poem) << "GB18030" << Poem;
    QTest::newRow("GBK 目录 that reads as UTF-8, as GB18030")
        << Encode("GBK", QStringLiteral("目录")) << "GB18030" << QStringLiteral("目录");
    QTest::newRow("Big5") << Encode("Big5", Traditional) << "Big5" << Traditional;
    // A byte-order mark that matches the forced encoding is skipped, GB18030's four-byte mark
    // included.
    QTest::newRow("UTF-8 mark skipped")
        << QByteArray("\xEF\xBB\xBF") + Encode("UTF-8", Poem) << "UTF-8" << Poem;
    QTest::newRow("GB18030 mark skipped")
        << QByteArray("\x84\x31\x95\x33") + Encode("GB18030", BeyondGbk) << "GB18030" << BeyondGbk;
    QTest::newRow("UTF-16LE mark skipped")
        << QByteArray("\xFF\xFE") + Encode("UTF-16LE", Poem) << "UTF-16LE" << Poem;
    QTest::newRow("UTF-16BE without mark") << Encode("UTF-16BE", Poem) << "UTF-16BE" << Poem;
    // A forced encoding never falls back: bytes that are invalid in it get the file refused and
    // not read another way.
    QTest::newRow("GBK refused as UTF-8") << Encode("GBK", Poem) << "UTF-8" << none;
    // A mark from another encoding counts as invalid bytes, not as a mark.
    QTest::newRow("UTF-8 mark refused as GB18030")
        << QByteArray("\xEF\xBB\xBF") + Encode("UTF-8", Poem) << "GB18030" << none;
    // C6 A4 lies in Big5's unassigned area, which the converter turns into private use.
    QTest::newRow("GBK refused as Big5")
        << Encode("GBK", QStringLiteral("皮鞭伤肉，恶语伤心。")) << "Big5" << none;
    // A character cut off at the end of the file is an error when the encoding is forced.
    QTest::newRow("UTF-8 cut at the end") << Encode("UTF-8", Poem).chopped(1) << "UTF-8" << none;
    QTest::newRow("GB18030 lead byte at the end") << Encode("GBK", Poem) + "\xB0"
                                                  << "GB18030" << none;
    QTest::newRow("UTF-16LE odd length") << Encode("UTF-16LE", Poem) + "a"
                                         << "UTF-16LE" << none;
    // The row ends in a surrogate that no low surrogate follows.
    QTest::newRow("UTF-16LE lone surrogate")
        << Encode("UTF-16LE", Poem) + QByteArray("\x00\xD8\x41\x00", 4) << "UTF-16LE" << none;
}

void TestTextDecoding::ForcedEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    TFiles files;
    const QByteArray path = files.Write(QStringLiteral("f.txt"), bytes);
    TReadOptions options;
    options.Encoding = encoding;
    if (text.isNull()) {
        try {
            ReadTextFile(path, options);
            QFAIL("garbled text was read");
        } catch (const EMxError &error) {
            // The message names the forced encoding in a fixed pattern.
            QCOMPARE(error.Message(), QStringLiteral("文件不是有效的 %1 编码文本").arg(encoding));
        }
        return;
    }
    const TDecodedText read = ReadTextFile(path, options);
    QCOMPARE(read.Lines.join(u'\n'), text);
    QCOMPARE(read.Encoding, encoding);
}

void TestTextDecoding::LineBreaks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("blank lines kept")
        << QByteArray("a\r\n\r\n\nb") << QStringList{"a", "", "", "b"};
    // LF followed by CR is not one break: the pair makes two, with an empty line between them.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // A lone break gives one empty line, not two.
    QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
    // A CR LF cut between two pieces of the file is still one break.
    QByteArray cut((1 << 20) - 1, 'x');
    // The CR is the last byte of the first 1 MiB piece and the LF is the first byte of the next
    // one.
    cut += "\r\ny";
    QTest::newRow("CR LF across pieces") << cut << QStringList{QString((1 << 20) - 1, u'x'), "y"};
}

void TestTextDecoding::LineBreaks() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    TFiles files;
    QCOMPARE(ReadTextFile(files.Write(QStringLiteral("l.txt"), bytes)).Lines, lines);
}

void TestTextDecoding::DropsBlankLinesOnRequest() {
    TFiles files;
    TReadOptions options;
    // With KeepBlankLines off, lines of only spaces are dropped as well as empty ones.
    options.KeepBlankLines = false;
    const QByteArray path = files.Write(QStringLiteral("b.txt"), "a\r\n\r\n  \r\nb\r\n");
    QCOMPARE(ReadTextFile(path, options).Lines, (QStringList{"a", "b"}));
}

void TestTextDecoding::RefusesWhatIsNotText_data() {
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QByteArray binary;
    // 4096 bytes stepping by 7 modulo 256; since 7 and 256 share no factor, every byte value
    // occurs, NUL and control bytes included.
    for (int i = 0; i < 4096; ++i) {
        binary.append(static_cast<char>(i * 7));
    }
    QTest::newRow("binary") << binary << "不是文本文件";
    // A single NUL in otherwise valid text gets the file refused.
    QTest::newRow("NUL in GBK text") << Encode("GBK", Poem) + QByteArray(1, '\0') + "x"
                                     << "不是文本文件";
    QTest::newRow("NUL in UTF-8 text")
        << Encode("UTF-8", Poem) + QByteArray(1, '\0') << "不是文本文件";
    // In UTF-16 a NUL is a zero code unit, two zero bytes; zero bytes inside other characters are
    // accepted, as the ASCII UTF-16 row shows.
    QTest::newRow("NUL character in UTF-16")
        << QByteArray("\xFF\xFE") + Encode("UTF-16LE", Poem) + QByteArray(2, '\0')
        << "不是文本文件";
    QTest::newRow("control bytes") << QByteArray("text\x01\x02\x03\x04\x05 more") << "不是文本文件";
    // The control bytes lie after the first 1 MiB, so the check must cover the whole file, not
    // only its start.
    QTest::newRow("control bytes after the first megabyte")
        << QByteArray(1 << 20, 'a') + QByteArray(200000, '\x02') << "不是文本文件";
    // An empty bytes column stands for no file at all.
    QTest::newRow("missing file") << QByteArray() << "无法打开文件";
}

void TestTextDecoding::RefusesWhatIsNotText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TFiles files;
    const QByteArray path = bytes.isEmpty() ? files.Path(QStringLiteral("missing.txt"))
                                            : files.Write(QStringLiteral("x.txt"), bytes);
    try {
        ReadTextFile(path);
        QFAIL("the file was read");
    } catch (const EMxError &error) {
        // Only the start of the message is fixed; the full message is printed if it does not
        // match.
        QVERIFY2(error.Message().startsWith(message), qPrintable(error.Message()));
    }
}

void TestTextDecoding::RefusesLargerThanTheLimit() {
    TFiles files;
    // 1 MiB plus one byte, one byte over the limit set below.
    const QByteArray path = files.Write(QStringLiteral("big.txt"), QByteArray((1 << 20) + 1, 'a'));
    TReadOptions options;
    options.MaxBytes = 1 << 20;
    QVERIFY_THROWS_EXCEPTION(EMxError, ReadTextFile(path, options));
    // -1 lifts the limit, and the single unbroken line reads as one line.
    options.MaxBytes = -1;
    QCOMPARE(ReadTextFile(path, options).Lines.size(), 1);
    // A fifo under a text's name is refused at once instead of blocking the reader.
    const QByteArray fifo = files.Path(QStringLiteral("fifo.txt"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QVERIFY_THROWS_EXCEPTION(EMxError, ReadTextFile(fifo));
}

void TestTextDecoding::ReportsProgressToTheEnd() {
    TFiles files;
    // 3 << 20 characters at two GBK bytes each make 6 MiB, six 1 MiB pieces, so at least six
    // progress calls are expected.
    const QByteArray bytes = Encode("GBK", QString(3 << 20, u'字'));
    const QByteArray path = files.Write(QStringLiteral("p.txt"), bytes);
    QList<qint64> seen;
    // Every call must report the file's full size as the total.
    ReadTextFile(path, {}, [&](qint64 done, qint64 total) {
        QCOMPARE(total, bytes.size());
        seen << done;
    });
    QVERIFY(seen.size() >= 6);
    // Progress never goes back, and the last call reports every byte as done.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.last(), bytes.size());
}

void TestTextDecoding::DecodeFileName_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("UTF-8") << Encode("UTF-8", QStringLiteral("春晓.txt")) << "春晓.txt";
    QTest::newRow("GBK") << Encode("GBK", QStringLiteral("春晓.txt")) << "春晓.txt";
    QTest::newRow("GB18030 beyond GBK") << Encode("GB18030", BeyondGbk) << BeyondGbk;
    QTest::newRow("ASCII") << QByteArray("a.TXT") << "a.TXT";
}

void TestTextDecoding::DecodeFileName() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    // Called through the global scope, since this slot has the same name DecodeFileName.
    QCOMPARE(::DecodeFileName(bytes), name);
    // Each part of a path on its own: a UTF-8 folder may hold a GBK name.
    QCOMPARE(DecodePath(Encode("UTF-8", QStringLiteral("/书/")) + bytes),
             QStringLiteral("/书/") + name);
}

void TestTextDecoding::StrictUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("Chinese") << Encode("UTF-8", Poem) << true;
    QTest::newRow("four-byte") << QByteArray("\xF0\xA0\x80\x80") << true;
    // Overlong forms, surrogates, code points above U+10FFFF and cut-off sequences are all
    // rejected, so only strict UTF-8 passes.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("cut short") << QByteArray("\xE4\xB8") << false;
    // These GBK bytes must fail the strict check.
    QTest::newRow("GBK 联通") << Encode("GBK", QStringLiteral("联通")) << false;
}

void TestTextDecoding::StrictUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(IsStrictUtf8(bytes), valid);
}

void TestTextDecoding::PieceDecoderMatchesTheConverterAtEveryCut_data() {
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");    // every byte sequence valid in the encoding
    QTest::addColumn<bool>("cutAtEnd"); // a character cut off at the end
    // Null: what the converter makes. Code page 936 reads the euro byte, which the converter
    // refuses.
    QTest::addColumn<QString>("expected");
    // Full-width digits and Latin letters are mixed in so that one- and two-byte characters lie
    // next to each other at many cut points.
    const QString gbkText = Poem + QStringLiteral("，ab１２");
    const QByteArray gbk = Encode("GBK", gbkText);
    const QByteArray gb = "GB18030";
    // A null expected text makes the converter's output the reference.
    QTest::newRow("GBK and ASCII") << gb << gbk << true << false << QString();
    // Code page 936's euro sign is a lone 0x80, which GB18030 does not have; 0x80 is also the
    // trail byte of many two-byte characters (81 80 is 亐).
    QTest::newRow("code page 936 euro")
        << gb << gbk + "\x80" + gbk + "\x81\x80\x80" << true << false
        << gbkText + u'€' + gbkText + QStringLiteral("亐€");
    QTest::newRow("code page 936 euro after a four-byte character")
        << gb << Encode("GB18030", BeyondGbk) + "\x80\x81\x80\x80" << true << false
        << BeyondGbk + QStringLiteral("€亐€");
    QTest::newRow("user-defined and private-use areas")
        << gb << QByteArray("\xAA\xA1\xFE\xFE\xA1\x40\xA7\xA0x") << true << false << QString();
    QTest::newRow("four-byte characters after two-byte ones")
        << gb << Encode("GB18030", BeyondGbk + Poem) << true << false << QString();
    // Invalid rows expect HasError, and the text must still equal the reference at every cut.
    QTest::newRow("lead before an invalid trail")
        << gb << gbk + QByteArray("\xB0\x7F\xB0 a\xB0\x3A") + gbk << false << false << QString();
    // The expected text is given here because 0x80 reads as the euro sign, which the converter
    // alone does not give, and 0xFF becomes one replacement character.
    QTest::newRow("bytes that begin nothing") << gb << QByteArray("a\x80\xFF") + gbk << false
                                              << false << QStringLiteral("a€\uFFFD") + gbkText;
    QTest::newRow("lead byte cut off at the end")
        << gb << gbk + "\xB0" << false << true << QString();
    QTest::newRow("four-byte character cut off at the end")
        << gb << Encode("GB18030", Poem + QString::fromUcs4(U"\U00020000")).chopped(1) << false
        << true << QString();
    QTest::newRow("Big5 through the converter")
        << QByteArray("Big5") << Encode("Big5", Traditional) << true << false << QString();
    // The converter gives these private-use characters and C1 controls without an error.
    QTest::newRow("Big5 unassigned code")
        << QByteArray("Big5") << Encode("Big5", Traditional) + "\xC6\xA1" << false << false
        << QString();
    QTest::newRow("Big5 lone 0x80")
        << QByteArray("Big5") << QByteArray("\xA4\xA4\x80\xA4\xA4") << false << false << QString();
    QTest::newRow("UTF-16LE surrogate pairs")
        << QByteArray("UTF-16LE") << Encode("UTF-16LE", BeyondGbk) << true << false << QString();
    QTest::newRow("UTF-16LE lone surrogate")
        << QByteArray("UTF-16LE") << Encode("UTF-16LE", Poem) + QByteArray("\x3D\xD8 \x00", 4)
        << false << false << QString();
    QTest::newRow("UTF-16BE odd byte at the end")
        << QByteArray("UTF-16BE") << Encode("UTF-16BE", Poem) + "a" << false << true << QString();
    QTest::newRow("UTF-8 cut off at the end")
        << QByteArray("UTF-8") << Encode("UTF-8", Poem).chopped(1) << false << true << QString();
    QTest::newRow("UTF-8 overlong") << QByteArray("UTF-8")
                                    << QByteArray("ab\xC0\xAF"
                                                  "cd")
                                    << false << false << QString();
}

void TestTextDecoding::PieceDecoderMatchesTheConverterAtEveryCut() {
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, cutAtEnd);
    QFETCH(QString, expected);
    // What the converter makes, and a replacement character for what it keeps back at the end.
    const QString whole = !expected.isNull()
                              ? expected
                              : QStringDecoder(encoding.constData()).decode(bytes) +
                                    (cutAtEnd ? QString(QChar::ReplacementCharacter) : QString());
    // DecodeText, the one-call form, must give the same text.
    QCOMPARE(DecodeText(encoding.constData(), bytes), whole);
    // Each pair of cut points splits the bytes into three pieces, empty ones included, so every
    // character is cut at each of its inner positions; the work grows with the square of the
    // length.
    for (qsizetype first = 0; first <= bytes.size(); ++first) {
        for (qsizetype second = first; second <= bytes.size(); ++second) {
            // A new decoder for each pair, so no state carries over from one cut to the next.
            TPieceDecoder decoder(encoding.constData());
            QVERIFY(decoder.IsValid());
            QString text = decoder.Decode(QByteArrayView(bytes).first(first));
            text += decoder.Decode(QByteArrayView(bytes).sliced(first, second - first));
            text += decoder.Decode(QByteArrayView(bytes).sliced(second));
            // Finish flushes what the decoder still holds, which at a cut-off end is the
            // replacement character that the reference adds.
            text += decoder.Finish();
            const QString where = QStringLiteral("cut at %1 and %2").arg(first).arg(second);
            QVERIFY2(text == whole, qPrintable(where));
            // The error flag must be set exactly for the invalid rows, wherever the cuts fall.
            QVERIFY2(decoder.HasError() == !valid, qPrintable(where));
        }
    }
}

QTEST_GUILESS_MAIN(TestTextDecoding)
#include "test_text_decoding.moc"
