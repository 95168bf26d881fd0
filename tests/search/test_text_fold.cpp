// The fold that finding compares texts by, and the query's terms.
#include "search/SearchQuery.h"
#include "search/TextFold.h"

#include <QtTest>

class TestTextFold : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a text with its expected fold. ASCII letters are lowercased, and full-width
    // letters, digits, marks and the ideographic space become their ASCII forms. Traditional
    // characters become simplified ones, one character at a time. Simplified characters, accented
    // letters and characters beyond the BMP come out unchanged.
    void folds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("ascii letters") << QStringLiteral("GNU Perl") << QStringLiteral("gnu perl");
        QTest::newRow("full-width letters and digits")
            << QStringLiteral("ＡＢＣ１２３ｘｙｚ") << QStringLiteral("abc123xyz");
        QTest::newRow("full-width marks and space")
            << QStringLiteral("用法：%s　（选项）") << QStringLiteral("用法:%s (选项)");
        // zh_TW and zh_CN catalogues of grep: the same message in both scripts.
        QTest::newRow("traditional to simplified")
            << QStringLiteral("未知的系統錯誤") << QStringLiteral("未知的系统错误");
        QTest::newRow("simplified stays")
            << QStringLiteral("记忆体用尽") << QStringLiteral("记忆体用尽");
        QTest::newRow("traditional phrase, character by character")
            << QStringLiteral("正規表示式過長") << QStringLiteral("正规表示式过长");
        QTest::newRow("accented letters stay")
            << QStringLiteral("Äpfel É") << QStringLiteral("Äpfel É");
        QTest::newRow("beyond the BMP keeps its pair")
            << QStringLiteral("𠀀𝐀a") << QStringLiteral("𠀀𝐀a");
        // An unpaired high surrogate is kept as it is and does not stop the fold: the 'A' that
        // follows it is still lowercased.
        QTest::newRow("lone surrogate stays") << QString(QChar(0xD800)) + QStringLiteral("A")
                                              << QString(QChar(0xD800)) + QStringLiteral("a");
    }
    void folds() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        // Checked first, so that a missing conversion table is reported as such rather than as a
        // wrong fold in the Chinese rows.
        QVERIFY(TTextFold::Instance().HasChineseTable());
        QCOMPARE(TTextFold::Instance().Fold(text), folded);
    }

    // A match found in the fold is highlighted at the same place in the text: every
    // character of the candidate blocks folds to exactly as many UTF-16 units.
    void foldKeepsPositions() {
        const TTextFold &fold = TTextFold::Instance();
        // Surrogate code points are skipped because on their own they are not characters. Every
        // other code point is folded alone and must keep its UTF-16 length, which is two units
        // above U+FFFF.
        for (char32_t c = 0x20; c < 0x3134F; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            const QString text = QString::fromUcs4(&c, 1);
            if (fold.Fold(text).size() != text.size()) {
                QFAIL(qPrintable(QStringLiteral("U+%1 changes length").arg(uint(c), 0, 16)));
            }
        }
    }

    // A query is split at ASCII spaces, ideographic spaces and tabs, and each term is folded and
    // kept once, in the order of the query. 錯誤 folds to 错误, so the third row yields one term, and
    // a query of blanks yields none.
    void terms_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("one term") << QStringLiteral("閱讀") << QStringList{QStringLiteral("阅读")};
        QTest::newRow("spaces of both widths")
            << QStringLiteral(" 内存　耗尽  Perl ")
            << QStringList{QStringLiteral("内存"), QStringLiteral("耗尽"), QStringLiteral("perl")};
        QTest::newRow("a repeated term once")
            << QStringLiteral("错误 錯誤") << QStringList{QStringLiteral("错误")};
        QTest::newRow("only blanks") << QStringLiteral(" 　\t") << QStringList{};
    }
    void terms() {
        QFETCH(QString, query);
        QFETCH(QStringList, terms);
        QCOMPARE(TSearchQuery(query, TSearchScope::All).Terms(), terms);
    }
};

QTEST_GUILESS_MAIN(TestTextFold)
#include "test_text_fold.moc"
