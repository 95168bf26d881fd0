// The words the full-text index holds for an article. A contentless index forgets an article
// only when told the very words it was given, so these must never change for a fold: an
// index built by an earlier version would otherwise keep the words of deleted articles.
#include "search/GramIndex.h"

#include <QtTest>

class TestGramIndex : public QObject {
    Q_OBJECT

private slots:
    void articleWords_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        // A message of grep's zh_CN catalogue: every pair of neighbours, then every unit.
        QTest::newRow("chinese text") << QString() << QString() << QStringLiteral("记忆体用尽")
                                      << QStringLiteral("x4f537528 x5fc64f53 x75285c3d "
                                                        "x8bb05fc6 x4f53 x5c3d x5fc6 x7528 x8bb0");
        // White space ends a run: no pair crosses it; the fields sort by their letter.
        QTest::newRow("fields and a space")
            << QStringLiteral("grep 用法") << QStringLiteral("gnu") << QString()
            << QStringLiteral("a0067006e a006e0075 a0067 a006e a0075 t00650070 t00670072 "
                              "t00720065 t75286cd5 t0065 t0067 t0070 t0072 t6cd5 t7528");
        QTest::newRow("each word once") << QString() << QString() << QStringLiteral("的的的")
                                        << QStringLiteral("x76847684 x7684");
        QTest::newRow("beyond the BMP as two units")
            << QString() << QString() << QStringLiteral("𠀀a")
            << QStringLiteral("xd840dc00 xdc000061 x0061 xd840 xdc00");
        QTest::newRow("only white space")
            << QStringLiteral(" ") << QString() << QStringLiteral("\n\t ") << QString();
    }
    void articleWords() {
        QFETCH(QString, title);
        QFETCH(QString, author);
        QFETCH(QString, text);
        QFETCH(QString, words);
        QCOMPARE(GramIndex::ArticleWords(title, author, text), words);
    }

    void sameWordsOnEveryCall() {
        // The buffer kept between calls carries nothing from a longer article to a shorter.
        const QString longer = QStringLiteral("未知的系统错误");
        const QString first = GramIndex::ArticleWords(QString(), QString(), QStringLiteral("用尽"));
        GramIndex::ArticleWords(longer, longer, longer);
        QCOMPARE(GramIndex::ArticleWords(QString(), QString(), QStringLiteral("用尽")), first);
    }
};

QTEST_GUILESS_MAIN(TestGramIndex)
#include "test_gram_index.moc"
