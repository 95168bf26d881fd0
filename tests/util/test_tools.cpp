/*
 * Checks the helpers from util/Tools.h with Qt Test: file names from URLs, hex scrambling of bytes
 * and its inverse, word counting and word-limited slicing, recursive file listing, mapping typed
 * paths to on-disk bytes, link containment, lowercase extensions and launching programs. Each
 * check is a private slot of TestTools. A slot ending in _data fills a table of rows, and the slot
 * of the same name without the suffix fetches each row and compares. Helpers in the anonymous
 * namespaces build inputs. The file-system tests call POSIX directly to create byte names, links,
 * fifos and sockets that Qt's string-based API cannot name.
 */
#include "util/Errors.h"
#include "util/Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <QStringEncoder>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Returns the 254 values 0x01 through 0xFE in ascending order, one byte each; 0x00 and 0xFF are
// not included.
QByteArray EveryScrambledByte() {
    QByteArray bytes;
    for (int b = 0x01; b <= 0xFE; ++b) {
        bytes.append(static_cast<char>(b));
    }
    return bytes;
}

// Returns true only if every character is 0-9 or A-F, so lower-case output fails the check. An
// empty string passes, which the empty round-trip row relies on.
bool IsUpperHex(const QString &text) {
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

// Opening for writing creates the file empty. QVERIFY inside a void helper records the failure and
// returns from the helper only, so the calling test goes on.
void Touch(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// QTest runs the private slots in declaration order, and each _data slot supplies the rows for its
// partner slot.
class TestTools : public QObject {
    Q_OBJECT

private slots:
    void ExtractUrlFileName_data();
    void ExtractUrlFileName();

    void ScrambleRoundTrip_data();
    void ScrambleRoundTrip();
    void ScrambleRoundTripForEveryLeadingValue();
    void ScrambleIsRandomEachTime();
    void ScrambleKnownValue_data();
    void ScrambleKnownValue();
    void UnscrambleAcceptsLowerCase();
    void UnscrambleOddLastDigit();
    void UnscrambleRejects_data();
    void UnscrambleRejects();

    void CountWords_data();
    void CountWords();

    void CopyWordsPieces_data();
    void CopyWordsPieces();
    void CopyWordsCutsAWholeTextIntoPieces();

    void ListFilesPutsSubfolderFilesInPlace();
    void ListFilesOfMissingOrEmptyFolder();
    void ListFilesByTheBytesOfTheNames();
    void PathBytesFindsNamesThatAreNotUtf8_data();
    void PathBytesFindsNamesThatAreNotUtf8();
    void LinkLeadsOutside_data();
    void LinkLeadsOutside();

    void LowerFileExt_data();
    void LowerFileExt();

    void RunAndWaitReportsStart_data();
    void RunAndWaitReportsStart();
    void RunAndWaitWaitsForTheEnd();
    void RunAndWaitStopsWhenTheApplicationQuits();
};

// The expected result is the text after the last slash, so a trailing slash or empty input gives
// an empty name.
void TestTools::ExtractUrlFileName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("path") << "files/a/b.zip"
                          << "b.zip";
    QTest::newRow("url") << "http://host.invalid/jsp/download/patch.xml"
                         << "patch.xml";
    QTest::newRow("no slash") << "patch.xml"
                              << "patch.xml";
    QTest::newRow("ends in slash") << "files/a/"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTools::ExtractUrlFileName() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The global scope qualifier is required because this slot has the same name as the free
    // function; an unqualified call would resolve to the member.
    QCOMPARE(::ExtractUrlFileName(text), expected);
}

void TestTools::ScrambleRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("A");
    QTest::newRow("every byte 01-FE") << EveryScrambledByte();
    QByteArray reversed = EveryScrambledByte();
    // Reversing the sample changes the order of the input bytes while keeping the same set of
    // values.
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("every byte FE-01") << reversed;
    QTest::newRow("GBK config") << QByteArray("<blockConfig fontName=\"\xCB\xCE\xCC\xE5\"/>");
}

void TestTools::ScrambleRoundTrip() {
    QFETCH(QByteArray, bytes);
    const QString scrambled = ScrambleText(bytes);
    // Expected length is one leading pair plus two hex digits per byte: "A" gives 4 characters and
    // 254 bytes give 510. Empty input gives an empty string, not a lone leading pair.
    QCOMPARE(scrambled.size(), bytes.isEmpty() ? 0 : 2 + 2 * bytes.size());
    QVERIFY2(IsUpperHex(scrambled), qPrintable(scrambled));
    QCOMPARE(UnscrambleText(scrambled), bytes);
}

void TestTools::ScrambleRoundTripForEveryLeadingValue() {
    const QByteArray bytes = EveryScrambledByte();
    for (int leading = 0; leading <= 255; ++leading) {
        // The second argument supplies the leading value. Fixing it to each of 0..255 in turn
        // checks that decoding works whatever value is drawn.
        const QString scrambled = ScrambleText(bytes, [leading] { return leading; });
        QCOMPARE(UnscrambleText(scrambled), bytes);
    }
}

void TestTools::ScrambleIsRandomEachTime() {
    // Two scramblings share a leading value one time in 256; sixteen never all do.
    const QByteArray bytes("<flashConfig mode=\"1\"/>");
    // Identical scramblings collapse in the set, so a size above one shows that at least two calls
    // gave different output.
    QSet<QString> forms;
    for (int i = 0; i < 16; ++i) {
        const QString scrambled = ScrambleText(bytes);
        QCOMPARE(UnscrambleText(scrambled), bytes);
        forms.insert(scrambled);
    }
    QVERIFY(forms.size() > 1);
}

void TestTools::ScrambleKnownValue_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("leading");
    QTest::addColumn<QString>("expected");
    // In each row the first two hex digits of the expected text equal the leading value (C8, 00,
    // FF, 10). The rest has two digits per input byte, e.g. 8 bytes give 2 + 16 = 18 characters.
    QTest::newRow("key wraps after seven bytes")
        << QByteArray("abcdefgh") << 0xC8 << "C879BA78BA52D751EA";
    QTest::newRow("leading zero padded") << QByteArray("A") << 0 << "0012";
    QTest::newRow("sum wraps at 255") << QByteArray("\xFE\x01") << 0xFF << "FFADCF";
    QTest::newRow("GBK bytes") << QByteArray("\xCB\xCE\xCC\xE5") << 0x10 << "108836652D";
}

void TestTools::ScrambleKnownValue() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, leading);
    QFETCH(QString, expected);
    QCOMPARE(ScrambleText(bytes, [leading] { return leading; }), expected);
    // Decoding the fixed string back ties both directions to the same exact format, not only to
    // each other.
    QCOMPARE(UnscrambleText(expected), bytes);
}

void TestTools::UnscrambleAcceptsLowerCase() {
    QCOMPARE(UnscrambleText(QStringLiteral("c879ba78ba52d751ea")), QByteArray("abcdefgh"));
    // Case may differ even within a single pair.
    QCOMPARE(UnscrambleText(QStringLiteral("C879bA78Ba52D751eA")), QByteArray("abcdefgh"));
}

void TestTools::UnscrambleOddLastDigit() {
    // The first pair after the leading value is always read, a lone last digit as one
    // digit: 0x02 xor 'S' = 0x51 = 0x41 + 0x10.
    QCOMPARE(UnscrambleText(QStringLiteral("102")), QByteArray("A"));
    // Later pairs are read only while a whole pair is left.
    QCOMPARE(UnscrambleText(QStringLiteral("00121")), QByteArray("A"));
}

// An empty string decodes to empty bytes (see the round-trip row), but one or two characters, a
// leading value with no data, must throw. So must a non-hex character in any pair, a blank, a
// sign, or non-ASCII digits.
void TestTools::UnscrambleRejects_data() {
    QTest::addColumn<QString>("hex");
    QTest::newRow("one character") << "A";
    QTest::newRow("two characters") << "AB";
    QTest::newRow("leading pair not hex") << "G012";
    QTest::newRow("later pair not hex") << "0012ZZ";
    QTest::newRow("blank inside a pair") << "00 2";
    QTest::newRow("sign") << "00-1";
    QTest::newRow("full-width digits") << QStringLiteral("００１２");
}

void TestTools::UnscrambleRejects() {
    QFETCH(QString, hex);
    QVERIFY_THROWS_EXCEPTION(EConvertError, UnscrambleText(hex));
}

// From the rows: dash, underscore, @ and & split ASCII words, while letters and digits run
// together. Each CJK character is one word, and so is each full-width punctuation mark. In the
// mixed row, Hello, world, the four Han characters, the full-width comma and the full-width
// exclamation mark give 8. ASCII punctuation and a lone dash count as nothing, and a surrogate
// pair counts once.
void TestTools::CountWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("e-mail") << "e-mail" << 2;
    QTest::newRow("a1_b2") << "a1_b2" << 2;
    QTest::newRow("Hello, world 2024") << "Hello, world 2024" << 3;
    QTest::newRow("1000 Chinese characters") << QString(1000, QChar(0x4E2D)) << 1000;
    QTest::newRow("mixed with full-width punctuation")
        << QStringLiteral("Hello world 你好，世界！") << 8;
    QTest::newRow("two characters then abc") << QStringLiteral("你好abc") << 3;
    QTest::newRow("letters and digits run") << "abc123" << 1;
    QTest::newRow("a-b") << "a-b" << 2;
    QTest::newRow("lone dash") << " - " << 0;
    QTest::newRow("at and ampersand split") << "AT&T a@b" << 4;
    QTest::newRow("surrogate pair is one character") << QStringLiteral("😀x😀") << 3;
    QTest::newRow("line breaks") << "one\r\ntwo\nthree\r" << 3;
}

void TestTools::CountWords() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(::CountWords(text), expected);
}

// start is a 1-based position passed by reference. CopyWords returns up to maxWords words from
// there and moves start one past the piece. In "ab, cd", start 1 gives "ab" and start 3; from 3 it
// gives ", cd" and start 7, the size plus one.
void TestTools::CopyWordsPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("maxWords");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("nextStart");
    QTest::newRow("first word") << "ab, cd" << 1 << 1 << "ab" << 3;
    QTest::newRow("next piece begins with the comma") << "ab, cd" << 3 << 1 << ", cd" << 7;
    QTest::newRow("start 0 reads as 1") << "ab, cd" << 0 << 1 << "ab" << 3;
    QTest::newRow("negative start reads as 1") << "ab, cd" << -5 << 1 << "ab" << 3;
    // Here a lone dash counts as a word, unlike in CountWords: "a - b" with two words gives "a -".
    QTest::newRow("lone dash is a word") << "a - b" << 1 << 2 << "a -" << 4;
    QTest::newRow("dash, at and ampersand join words")
        << "e-mail a@b AT&T" << 1 << 2 << "e-mail a@b" << 11;
    QTest::newRow("fewer words than asked") << "ab cd " << 1 << 10 << "ab cd " << 7;
    // A start past the end, or a maxWords of zero or less, returns empty and leaves start
    // unchanged.
    QTest::newRow("start past the end") << "ab" << 3 << 1 << "" << 3;
    QTest::newRow("start far past the end") << "ab" << 40 << 1 << "" << 40;
    QTest::newRow("max words 0") << "ab cd" << 1 << 0 << "" << 1;
    QTest::newRow("negative max words") << "ab cd" << 2 << -1 << "" << 2;
    QTest::newRow("Chinese characters")
        << QStringLiteral("你好，世界") << 1 << 3 << QStringLiteral("你好，") << 4;
    // The emoji takes two UTF-16 units, so one word ends at position 3. A start on a low surrogate
    // skips to the next whole character: in "😀a b", start 2 gives "a" and start 4.
    QTest::newRow("surrogate pair kept whole")
        << QStringLiteral("😀😀a") << 1 << 1 << QStringLiteral("😀") << 3;
    QTest::newRow("start on a low surrogate moves on")
        << QStringLiteral("😀a b") << 2 << 1 << "a" << 4;
    QTest::newRow("start on the last low surrogate") << QStringLiteral("a😀") << 3 << 1 << "" << 4;
}

void TestTools::CopyWordsPieces() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, maxWords);
    QFETCH(QString, piece);
    QFETCH(int, nextStart);
    QCOMPARE(CopyWords(text, start, maxWords), piece);
    // start was changed in place by CopyWords, so this compares the advanced position.
    QCOMPARE(start, nextStart);
}

// The text mixes CJK, a full-width comma and full stop, dashes, @, &, emoji pairs and CRLF line
// ends. The loop stops at the first empty piece.
void TestTools::CopyWordsCutsAWholeTextIntoPieces() {
    // Pieces follow each other without gap or overlap, whatever the text holds.
    const QString text = QStringLiteral("第一章 Start-up: e-mail a@b.c, AT&T 😀😀\r\n"
                                        "  - 下一行 line 2 -- 结束。\r\n");
    QString joined;
    int start = 1;
    int pieces = 0;
    for (;;) {
        const QString piece = CopyWords(text, start, 3);
        if (piece.isEmpty()) {
            break;
        }
        // A piece ending on a high surrogate would split an emoji between two pieces.
        QVERIFY2(!piece.back().isHighSurrogate(), qPrintable(piece));
        joined += piece;
        ++pieces;
    }
    QCOMPARE(joined, text);
    // After the last piece, start sits one past the end, as in the "fewer words than asked" row.
    QCOMPARE(start, text.size() + 1);
    QVERIFY(pieces > 3);
}

// ListFiles(QString) lists files recursively, hidden ones included. Empty folders add nothing, and
// the link s/up back to the root is neither followed nor listed.
void TestTools::ListFilesPutsSubfolderFilesInPlace() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    Touch(root + QStringLiteral("/a.txt"));
    Touch(root + QStringLiteral("/.hidden"));
    Touch(root + QStringLiteral("/z.TXT"));
    QVERIFY(QDir(root).mkpath(QStringLiteral("s")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("empty")));
    Touch(root + QStringLiteral("/s/b.txt"));
    // A link back up the tree must not be followed.
    QVERIFY(QFile::link(root, root + QStringLiteral("/s/up")));

    // The expected order is the file system's own: s's file stands where s stands.
    QStringList expected;
    // An unsorted listing keeps the directory's own order. The expected list puts s/b.txt where s
    // appears and drops the empty folder, so the result must be depth-first in that order.
    const QStringList names = QDir(root).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        if (name == QLatin1String("s")) {
            expected << root + QStringLiteral("/s/b.txt");
        } else if (name != QLatin1String("empty")) {
            expected << root + u'/' + name;
        }
    }
    // The four entries are a.txt, .hidden, z.TXT and s/b.txt. The link lives inside s, so it is
    // not a root entry.
    QCOMPARE(expected.size(), 4);
    QCOMPARE(ListFiles(root), expected);
}

// An empty folder, a missing path, a path naming a file and an empty string each give an empty
// list rather than an error.
void TestTools::ListFilesOfMissingOrEmptyFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(ListFiles(dir.path()), QStringList());
    QCOMPARE(ListFiles(dir.path() + QStringLiteral("/missing")), QStringList());
    Touch(dir.path() + QStringLiteral("/file"));
    QCOMPARE(ListFiles(dir.path() + QStringLiteral("/file")), QStringList());
    QCOMPARE(ListFiles(QString()), QStringList());
}

void TestTools::ListFilesByTheBytesOfTheNames() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    // A name in GBK bytes, as Windows archives leave them: not valid UTF-8.
    const QByteArray gbkName = root + "/\xB4\xBA\xCF\xFE.txt"; // 春晓.txt
    // A raw open is used because a QString path would have to be encoded first and could not carry
    // these exact bytes.
    const int fd = ::open(gbkName.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // QTemporaryDir cannot remove what it cannot name.
    const auto removeGbkName = qScopeGuard([&gbkName] { ::unlink(gbkName.constData()); });
    Touch(dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    Touch(dir.filePath(QStringLiteral("sub/in.txt")));
    // Passed over: a link to a folder, a broken link, a fifo and a socket. Listed: a link to
    // a file.
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/up"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")),
                        dir.filePath(QStringLiteral("broken.txt"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("plain.txt")),
                        dir.filePath(QStringLiteral("link.txt"))));
    QCOMPARE(::mkfifo((root + "/fifo.txt").constData(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(sock >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = root + "/socket.txt";
    // Strict less-than leaves room for the terminating zero. sun_path was zeroed by the value
    // initialisation, and memcpy copies no terminator.
    QVERIFY(static_cast<size_t>(socketPath.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
    QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);

    // The QByteArray overload returns names as raw bytes. Both lists are sorted below, so only the
    // set of names is compared, not the order.
    QList<QByteArray> listed = ListFiles(root);
    ::close(sock);
    std::sort(listed.begin(), listed.end());
    QList<QByteArray> expected = {gbkName, root + "/link.txt", root + "/plain.txt",
                                  root + "/sub/in.txt"};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(listed, expected);
    // The listing for showing decodes the GBK name.
    QVERIFY(ListFiles(dir.path()).contains(dir.path() + QStringLiteral("/春晓.txt")));
}

namespace {

// A folder holding names in GBK bytes, which QTemporaryDir cannot remove by itself.
class TRawNamedFolder {
public:
    // Root is initialised from FDir, which works only because FDir is declared first and members
    // are built in declaration order.
    TRawNamedFolder() : Root(QFile::encodeName(FDir.path())) {
        QVERIFY(::mkdir((Root + "/x").constData(), 0700) == 0);
    }
    // Runs before the members are destroyed, so x and its byte-named contents are gone before
    // QTemporaryDir removes its folder. The error_code overload keeps remove_all from throwing in
    // a destructor.
    ~TRawNamedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(std::string(Root.constData()) + "/x", ignored);
    }
    // Makes a folder below Root/x, by its bytes.
    void MakeFolder(const QByteArray &relative) const {
        // mkdir creates one level only, so parent folders must be made before their children, as
        // the test does below.
        QVERIFY(::mkdir((Root + "/x/" + relative).constData(), 0700) == 0);
    }

private:
    QTemporaryDir FDir;

public:
    const QByteArray Root; // Root/x holds everything made
};

// Encodes by codec name; the test rows depend on the GBK bytes differing from the UTF-8 bytes of
// the same text.
QByteArray Gbk(const QString &text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

} // namespace

void TestTools::PathBytesFindsNamesThatAreNotUtf8_data() {
    // The path as the user typed it or a dialog gave it, below the test's folder x, and the
    // bytes it names there.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray gbk = Gbk(QStringLiteral("唐诗"));
    QTest::newRow("a UTF-8 name") << "宋词" << QByteArray("宋词");
    QTest::newRow("a GBK name as GB18030 reads it") << "唐诗" << gbk;
    // QFile::decodeName on GBK bytes yields replacement characters, yet PathBytes must still find
    // the GBK folder.
    QTest::newRow("a GBK name as Qt reads it (UTF-8, replaced)") << QFile::decodeName(gbk) << gbk;
    QTest::newRow("a UTF-8 name inside a GBK one") << "唐诗/卷一" << gbk + "/卷一";
    QTest::newRow("a GBK name inside a GBK one")
        << "唐诗/春晓" << gbk + '/' + Gbk(QStringLiteral("春晓"));
    QTest::newRow("bytes that are neither UTF-8 nor GB18030")
        << QString::fromUtf8("\xFF\xFE") << QByteArray("\xFF\xFE");
    // Both a UTF-8 and a GBK folder named 同名 exist; the UTF-8 one must be chosen.
    QTest::newRow("the UTF-8 name first when both are there") << "同名" << QByteArray("同名");
    // With no matching folder, the result is the typed text's own UTF-8 bytes.
    QTest::newRow("a name that is nowhere") << "元曲/卷一" << QByteArray("元曲/卷一");
    // ".." is kept as written, not resolved, and each component is matched separately.
    QTest::newRow("dots stay") << "唐诗/../宋词" << gbk + "/../宋词";
}

void TestTools::PathBytesFindsNamesThatAreNotUtf8() {
    QFETCH(QString, shown);
    QFETCH(QByteArray, bytes);
    TRawNamedFolder folder;
    folder.MakeFolder("宋词");
    folder.MakeFolder(Gbk(QStringLiteral("唐诗")));
    folder.MakeFolder(Gbk(QStringLiteral("唐诗")) + "/卷一");
    folder.MakeFolder(Gbk(QStringLiteral("唐诗")) + '/' + Gbk(QStringLiteral("春晓")));
    folder.MakeFolder("\xFF\xFE");
    folder.MakeFolder("同名");
    folder.MakeFolder(Gbk(QStringLiteral("同名")));
    const QString x = QString::fromUtf8(folder.Root) + QStringLiteral("/x/");
    // PathBytes maps the displayed path to the bytes that name it on disk. The folders made above
    // cover every row.
    QCOMPARE(PathBytes(x + shown), folder.Root + "/x/" + bytes);
}

void TestTools::LinkLeadsOutside_data() {
    // A file below the listed folder "texts": how it is made. "->" makes a link to the
    // target; targets are relative to the link's folder unless absolute ("/etc/passwd").
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("target"); // empty: a plain file
    QTest::addColumn<bool>("outside");
    QTest::newRow("a plain file") << QByteArray("a.txt") << QByteArray() << false;
    QTest::newRow("a link beside its target")
        << QByteArray("l.txt") << QByteArray("real.txt") << false;
    QTest::newRow("up from a subfolder, inside")
        << QByteArray("sub/l.txt") << QByteArray("../real.txt") << false;
    QTest::newRow("out and back in")
        << QByteArray("l.txt") << QByteArray("../texts/real.txt") << false;
    QTest::newRow("/etc/passwd") << QByteArray("l.txt") << QByteArray("/etc/passwd") << true;
    QTest::newRow("a folder beside")
        << QByteArray("l.txt") << QByteArray("../other/secret.txt") << true;
    QTest::newRow("a folder whose name begins the same")
        << QByteArray("l.txt") << QByteArray("../texts2/secret.txt") << true;
    QTest::newRow("a link that leads out") << QByteArray("l.txt") << QByteArray("hop") << true;
    QTest::newRow("a broken link") << QByteArray("l.txt") << QByteArray("gone.txt") << true;
}

void TestTools::LinkLeadsOutside() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, target);
    QFETCH(bool, outside);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = QFile::encodeName(dir.path());
    // Layout: texts (the chosen folder) with sub, a sibling other, and texts2, whose name starts
    // with "texts" to catch a plain prefix comparison.
    for (const char *folder : {"/texts", "/texts/sub", "/other", "/texts2"}) {
        QVERIFY(::mkdir((base + folder).constData(), 0700) == 0);
    }
    for (const char *name : {"/texts/real.txt", "/other/secret.txt", "/texts2/secret.txt"}) {
        Touch(QFile::decodeName(base + name));
    }
    // hop inside texts points to /etc/passwd, so the row linking l.txt to hop checks that a chain
    // of links is followed to its end.
    QVERIFY(::symlink("/etc/passwd", (base + "/texts/hop").constData()) == 0);
    const QByteArray path = base + "/texts/" + file;
    if (target.isEmpty()) {
        Touch(QFile::decodeName(path));
    } else {
        QVERIFY(::symlink(target.constData(), path.constData()) == 0);
    }
    // Returns true when the path resolves outside the folder or cannot be resolved, as with the
    // broken link; plain files and links staying inside give false.
    QCOMPARE(::LinkLeadsOutside(path, base + "/texts"), outside);
    // The chosen folder reached through a link of its own changes nothing.
    QVERIFY(::symlink((base + "/texts").constData(), (base + "/chosen").constData()) == 0);
    // Both path and folder go through the chosen link, so links are resolved on both sides before
    // comparing.
    QCOMPARE(::LinkLeadsOutside(base + "/chosen/" + file, base + "/chosen"), outside);
}

// The extension is taken after the last dot of the last path component, and a trailing dot gives
// an empty one. A leading dot still counts, so ".bashrc" gives "bashrc". Only ASCII letters are
// lowered: "ÄTXT" becomes "Ätxt".
void TestTools::LowerFileExt_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper case") << "README.TXT"
                                << "txt";
    QTest::newRow("last dot counts") << "archive.tar.GZ"
                                     << "gz";
    QTest::newRow("mixed case in a path") << "/home/u/books/a.Txt"
                                          << "txt";
    QTest::newRow("no dot") << "noext"
                            << "";
    QTest::newRow("dot only in a folder name") << "dir.d/name"
                                               << "";
    QTest::newRow("trailing dot") << "name."
                                  << "";
    QTest::newRow("hidden file") << ".bashrc"
                                 << "bashrc";
    QTest::newRow("non-ASCII kept") << QStringLiteral("文章.ÄTXT") << QStringLiteral("Ätxt");
}

void TestTools::LowerFileExt() {
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(::LowerFileExt(fileName), expected);
}

// RunAndWait reports whether the program could be started, not its exit status, so /bin/false
// still counts as started.
void TestTools::RunAndWaitReportsStart_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("started");
    QTest::newRow("true") << "/bin/true" << true;
    QTest::newRow("failing program still started") << "/bin/false" << true;
    QTest::newRow("missing program") << "/nonexistent/AutoPatch" << false;
    QTest::newRow("not executable")
        << qEnvironmentVariable("MX_SOURCE_DIR") + QStringLiteral("/CMakeLists.txt") << false;
}

void TestTools::RunAndWaitReportsStart() {
    QFETCH(QString, program);
    QFETCH(bool, started);
    QCOMPARE(RunAndWait(program, QString()), started);
}

void TestTools::RunAndWaitWaitsForTheEnd() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("ended"));
    // The parameters are split like a command line: one quoted argument for -c.
    QVERIFY(RunAndWait(QStringLiteral("/bin/sh"),
                       QStringLiteral("-c \"sleep 0.3; touch '%1'\"").arg(marker)));
    QVERIFY(QFile::exists(marker));
}

void TestTools::RunAndWaitStopsWhenTheApplicationQuits() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("ended"));
    bool started = false;
    bool returnedBeforeTheEnd = false;
    // RunAndWait has to run inside the running event loop for the quit timer to reach it. The
    // zero-delay timer defers the call until exec has started, and the 100 ms quit timer is armed
    // just before the call.
    QTimer::singleShot(0, qApp, [&] {
        QTimer::singleShot(100, qApp, &QCoreApplication::quit);
        started = RunAndWait(QStringLiteral("/bin/sh"),
                             QStringLiteral("-c \"sleep 3; touch '%1'\"").arg(marker));
        // The shell sleeps 3 s before touching the marker, so a missing marker shows the call
        // returned on quit, not when the program ended.
        returnedBeforeTheEnd = !QFile::exists(marker);
    });
    // exec cannot return while the lambda is still on its stack, so both flags are set by the time
    // they are checked.
    QCoreApplication::exec();
    QVERIFY(started);
    QVERIFY(returnedBeforeTheEnd);
    // The program is left running (an updater goes on after the application has ended).
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, which qApp and exec above need. The
// moc include is required because Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(TestTools)
#include "test_tools.moc"
