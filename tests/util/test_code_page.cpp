// Code page 936 at the file boundaries: the euro byte, GB18030's four-byte sequences for the
// characters code page 936 lacks, and decoding that arrives in pieces.
#include "util/CodePage.h"

#include <QtTest>

// Each text is checked against its exact bytes in both directions. The streaming decoder is
// checked on every split of those bytes, and its error flag on damaged input.
class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void bothWays_data();
    void bothWays();
    void decodesInAnyPieces_data();
    void decodesInAnyPieces();
    void invalidBytesAreNoticed_data();
    void invalidBytesAreNoticed();
};

// The "outside" column marks texts holding a character code page 936 lacks. Per the file's header,
// those characters are written as GB18030's four-byte sequences, and the encoder must report them.
void TestCodePage::bothWays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("outside"); // holds a character code page 936 lacks

    QTest::newRow("euro alone") << "€" << QByteArray("\x80") << false;
    QTest::newRow("euro between letters") << "a€b"
                                          << QByteArray("a\x80"
                                                        "b")
                                          << false;
    // The first character's final byte equals the euro byte. A decoder must keep the two bytes of
    // that character together and read only the third byte as the euro.
    QTest::newRow("euro after a character ending in 0x80")
        << "亐€" << QByteArray("\x81\x80\x80") << false;
    QTest::newRow("euro before a two-byte character")
        << "€中" << QByteArray("\x80\xD6\xD0") << false;
    QTest::newRow("euros in a row") << "€€" << QByteArray("\x80\x80") << false;
    QTest::newRow("GBK beyond GB2312")
        << "朱镕基" << QByteArray("\xD6\xEC\xE9\x46\xBB\xF9") << false;
    QTest::newRow("emoji") << "😀" << QByteArray("\x94\x39\xFC\x36") << true;
    QTest::newRow("beyond the basic plane") << "𠀀" << QByteArray("\x95\x32\x82\x36") << true;
    QTest::newRow("bullet") << "•" << QByteArray("\x81\x36\xA6\x31") << true;
    QTest::newRow("copyright, registered, trade mark")
        << "©®™" << QByteArray("\x81\x30\x84\x38\x81\x30\x85\x33\x81\x36\xBE\x34") << true;
    QTest::newRow("guillemets") << "«»" << QByteArray("\x81\x30\x85\x30\x81\x30\x86\x33") << true;
    QTest::newRow("sharp s, n with tilde, katakana dot")
        << "ßñ・" << QByteArray("\x81\x30\x89\x38\x81\x30\x8A\x39\x81\x39\xA7\x39") << true;
    QTest::newRow("euro beside an emoji")
        << "€😀€" << QByteArray("\x80\x94\x39\xFC\x36\x80") << true;
}

void TestCodePage::bothWays() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, outside);
    QCOMPARE(EncodeCodePage936(text), bytes);
    QCOMPARE(DecodeCodePage936(bytes), text);
    TCodePage936Encoder encoder;
    // found starts at the opposite of the expected answer. An encoder that never sets it therefore
    // fails the next comparison in every row.
    bool found = !outside;
    QCOMPARE(encoder.Encode(text, &found), bytes);
    QCOMPARE(found, outside);
}

void TestCodePage::decodesInAnyPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("euros among two- and four-byte characters") << "€亐€中😀€ab𠀀€";
    QTest::newRow("characters whose second byte is 0x80") << "亐€亐€";
}

void TestCodePage::decodesInAnyPieces() {
    QFETCH(QString, text);
    const QByteArray bytes = EncodeCodePage936(text);
    // Every way of cutting the bytes in two, and byte by byte.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        TCodePage936Decoder decoder;
        QString decoded = decoder.Decode(QByteArrayView(bytes).first(cut));
        decoded += decoder.Decode(QByteArrayView(bytes).sliced(cut));
        decoded += decoder.Finish();
        QCOMPARE(decoded, text);
        QVERIFY(!decoder.HasError());
    }
    TCodePage936Decoder decoder;
    QString decoded;
    // Byte by byte, every multi-byte sequence is split at each of its inner positions.
    for (const char byte : bytes) {
        decoded += decoder.Decode(QByteArrayView(&byte, 1));
    }
    decoded += decoder.Finish();
    QCOMPARE(decoded, text);
}

void TestCodePage::invalidBytesAreNoticed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0xFF") << QByteArray("a\xFF"
                                        "b");
    // The lead byte has no partner, and that can only be known when Finish is called.
    QTest::newRow("a character cut at the end") << QByteArray("a\xD6");
    QTest::newRow("a four-byte character cut") << QByteArray("\x94\x39\xFC");
    QTest::newRow("a lead byte before a control") << QByteArray("\xD6\x01");
}

void TestCodePage::invalidBytesAreNoticed() {
    QFETCH(QByteArray, bytes);
    TCodePage936Decoder decoder;
    // Finish is needed because a cut sequence at the end is only noticed there.
    QString text = decoder.Decode(bytes);
    text += decoder.Finish();
    QVERIFY(decoder.HasError());
    QVERIFY(text.contains(QChar(QChar::ReplacementCharacter)));
    // What came before the damage is kept.
    QVERIFY(bytes.startsWith('a') == text.startsWith(u'a'));
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "test_code_page.moc"
