// Encoding detection on real Chinese text that no one here wrote: the translations in the
// message catalogues of packages every Debian system has and a few Chinese man pages
// (manpages-zh), cut into pieces and saved in each encoding a Chinese user's files come in.
#include "util/Errors.h"
#include "util/TextDecoding.h"

#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <vector>

namespace {

// Catalogues of required packages (coreutils, tar, sed, grep, findutils, diffutils, dpkg).
const char *const Catalogues[] = {"coreutils", "tar",       "sed", "grep",
                                  "findutils", "diffutils", "dpkg"};

bool HoldsHan(QStringView text, int atLeast) {
    int han = 0;
    for (const QChar c : text) {
        han += c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF ? 1 : 0;
    }
    return han >= atLeast;
}

// The translations of a compiled catalogue (.mo): a header of counts and offsets, then a
// table of (length, offset) pairs for the translations; plural forms are NUL-separated.
QStringList Translations(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Held in a vector: reading a word at an offset of a QByteArray makes GCC warn about its
    // shared empty array, which a read past the size check never touches.
    const QByteArray bytes = file.readAll();
    const std::vector<char> mo(bytes.cbegin(), bytes.cend());
    const auto word = [&mo](qsizetype at) {
        return at >= 0 && at + 4 <= static_cast<qsizetype>(mo.size())
                   ? qFromLittleEndian<quint32>(mo.data() + at)
                   : 0u;
    };
    if (word(0) != 0x950412de) {
        return {};
    }
    const quint32 count = word(8);
    const quint32 table = word(16);
    QStringList translations;
    for (quint32 i = 1; i < count; ++i) { // entry 0 is the catalogue's header
        const quint32 length = word(table + 8 * i);
        const quint32 offset = word(table + 8 * i + 4);
        for (const QByteArray &form : bytes.mid(offset, length).split('\0')) {
            const QString text = QString::fromUtf8(form);
            if (HoldsHan(text, 1)) {
                translations << text;
            }
        }
    }
    return translations;
}

// All translations of the catalogues in one locale, one a line, in a fixed order.
QString CatalogueText(const char *locale) {
    QStringList all;
    for (const char *name : Catalogues) {
        all << Translations(QStringLiteral("/usr/share/locale/%1/LC_MESSAGES/%2.mo")
                                .arg(QLatin1String(locale), QLatin1String(name)));
    }
    return all.join(u'\n');
}

// Chinese man pages (manpages-zh) that hold box drawing (the trees of loginctl) and
// characters beyond GBK, as their source text.
QString ManPagesBeyondGbk(const QString &locale) {
    QStringList pages;
    for (const char *page : {"loginctl", "timedatectl", "systemd-escape"}) {
        QProcess gzip;
        gzip.start(
            QStringLiteral("gzip"),
            {QStringLiteral("-dc"),
             QStringLiteral("/usr/share/man/%1/man1/%2.1.gz").arg(locale, QLatin1String(page))});
        gzip.waitForFinished();
        pages << QString::fromUtf8(gzip.readAllStandardOutput());
    }
    return pages.join(u'\n');
}

bool BeyondGbk(QStringView piece) {
    for (const QChar c : piece) {
        if (c.unicode() >= 0x2500 && c.unicode() <= 0x257F) {
            return true; // box drawing
        }
    }
    QStringEncoder gbk("GBK");
    (void)gbk.encode(piece);
    return gbk.hasError();
}

// Pieces of length characters at a fixed stride through the text, each holding at least
// three Chinese characters (one or two among ASCII can be read either way even by a person),
// or box drawing or characters beyond GBK when asked for those.
QStringList Pieces(const QString &text, int length, int count, bool beyondGbkOnly) {
    QStringList pieces;
    const qsizetype stride = beyondGbkOnly ? 7 : std::max<qsizetype>(7, text.size() / (count * 3));
    for (qsizetype at = 0; at + length <= text.size() && pieces.size() < count; at += stride) {
        QString piece = text.mid(at, length).trimmed();
        if (piece.size() > 0 && piece.back().isHighSurrogate()) {
            piece.chop(1);
        }
        if (piece.size() > 0 && piece.front().isLowSurrogate()) {
            piece.remove(0, 1);
        }
        if (beyondGbkOnly ? BeyondGbk(piece) : HoldsHan(piece, 3)) {
            pieces << piece;
        }
    }
    return pieces;
}

} // namespace

class TestDecodingCorpus : public QObject {
    Q_OBJECT

private slots:
    void ReadsRealTextInEveryEncoding_data();
    void ReadsRealTextInEveryEncoding();
};

void TestDecodingCorpus::ReadsRealTextInEveryEncoding_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("beyondGbk"); // only pieces GBK cannot hold, or with box drawing
    const struct {
        const char *Name;
        const char *Encoding;
        QByteArray Mark;
        const char *Locale;
    } encodings[] = {
        {"GBK", "GBK", {}, "zh_CN"},
        {"GB18030", "GB18030", {}, "zh_CN"},
        {"Big5", "Big5", {}, "zh_TW"},
        {"UTF-8", "UTF-8", {}, "zh_CN"},
        {"UTF-8 with mark", "UTF-8", "\xEF\xBB\xBF", "zh_TW"},
        {"UTF-16LE", "UTF-16LE", {}, "zh_CN"},
        {"UTF-16LE with mark", "UTF-16LE", "\xFF\xFE", "zh_TW"},
        {"UTF-16BE", "UTF-16BE", {}, "zh_TW"},
        {"UTF-16BE with mark", "UTF-16BE", "\xFE\xFF", "zh_CN"},
    };
    for (const auto &e : encodings) {
        for (const int length : {8, 20, 60, 200, 3000}) {
            QTest::addRow("%s, %d characters", e.Name, length)
                << QString::fromLatin1(e.Locale) << QByteArray(e.Encoding) << e.Mark << length
                << false;
        }
    }
    for (const char *locale : {"zh_CN", "zh_TW"}) {
        QTest::addRow("GB18030 beyond GBK, %s", locale)
            << QString::fromLatin1(locale) << QByteArray("GB18030") << QByteArray() << 200 << true;
    }
}

void TestDecodingCorpus::ReadsRealTextInEveryEncoding() {
    QFETCH(QString, locale);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, mark);
    QFETCH(int, length);
    QFETCH(bool, beyondGbk);
    const QString text =
        beyondGbk ? ManPagesBeyondGbk(locale) : CatalogueText(locale.toLatin1().constData());
    QVERIFY2(text.size() > (beyondGbk ? 10000 : 20000),
             "the catalogues of coreutils, tar, sed, grep, findutils, "
             "diffutils and dpkg or the man pages of manpages-zh are missing");
    const QStringList pieces = Pieces(text, length, length >= 1000 ? 10 : 40, beyondGbk);
    QVERIFY(pieces.size() >= (beyondGbk ? 3 : 10));
    QTemporaryDir dir;
    int tried = 0;
    for (const QString &piece : pieces) {
        QStringEncoder encoder(encoding.constData());
        const QByteArray bytes = mark + encoder.encode(piece);
        if (encoder.hasError()) {
            continue; // a character this encoding does not hold
        }
        ++tried;
        // What the encoding's own decoder makes of the bytes (Big5 maps a few characters to
        // other code points than they came from).
        TLineSplitter splitter;
        splitter.Feed(QString(QStringDecoder(encoding.constData()).decode(bytes.mid(mark.size()))));
        const QStringList expected = splitter.Finish();
        const QString path = dir.filePath(QStringLiteral("%1.txt").arg(tried));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const TDecodedText read = ReadTextFile(QFile::encodeName(path));
        QVERIFY2(read.Lines == expected, qPrintable(QStringLiteral("%1 read as %2: %3")
                                                        .arg(piece.left(60), read.Encoding,
                                                             read.Lines.join(u'/').left(60))));
    }
    QVERIFY(tried >= pieces.size() / 2);
}

QTEST_GUILESS_MAIN(TestDecodingCorpus)
#include "test_decoding_corpus.moc"
