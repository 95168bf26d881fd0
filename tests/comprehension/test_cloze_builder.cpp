// The cloze questions of the comprehension check, made from real articles.
#include "ArticleTexts.h"

#include "comprehension/ClozeBuilder.h"
#include "modules/PacerKit/ArticleParagraphs.h"
#include "modules/PacerKit/LineLayout.h"
#include "modules/PacerKit/ReadingChars.h"
#include "modules/PacerKit/WordCutter.h"

#include <QSet>
#include <QtTest>

namespace {

QStringList Article(const QString &source) {
    const qsizetype colon = source.indexOf(u':');
    const QString kind = source.left(colon);
    const QString name = source.mid(colon + 1);
    return kind == QLatin1String("man") ? ArticleTexts::ManPage(name)
                                        : ArticleTexts::Catalogue(name);
}

// The text as a plain-text file holds it when hard-wrapped at `cells` (a Chinese character
// two), by the line layout's own breaking.
QStringList HardWrapped(const QStringList &lines, int cells) {
    QStringList wrapped;
    for (const TLaidLine &line : LayOutLines(lines, cells, &TextCells)) {
        wrapped.append(line.Text);
    }
    return wrapped;
}

bool AllHan(const QString &word) {
    for (const char32_t u : word.toUcs4()) {
        if (QChar::script(u) != QChar::Script_Han) {
            return false;
        }
    }
    return !word.isEmpty();
}

// Every word token the cutter finds in the article's paragraphs.
QSet<QString> ArticleWords(const QStringList &lines, const TWordCutter &cutter) {
    QSet<QString> words;
    for (const QString &paragraph : ArticleParagraphs(lines)) {
        for (const TTextToken &token : cutter.Cut(paragraph)) {
            if (token.Kind == TTextToken::Word) {
                words.insert(token.Text);
            }
        }
    }
    return words;
}

// The questions as text, to compare two sets.
QStringList Described(const QList<TClozeQuestion> &questions) {
    QStringList texts;
    for (const TClozeQuestion &question : questions) {
        texts << question.Prompt() + u'|' + question.Choices.join(u'/');
    }
    return texts;
}

} // namespace

class TestClozeBuilder : public QObject {
    Q_OBJECT

private slots:
    void questionsAreSound_data();
    void questionsAreSound();
    void hardWrappedTextGivesWholeSentences_data();
    void hardWrappedTextGivesWholeSentences();
    void seedsGiveOtherQuestions();
    void answersTakeEveryPlace();
    void unsuitableTextGivesNone_data();
    void unsuitableTextGivesNone();
    void neverOneOrTwoQuestions();
    void sentences_data();
    void sentences();
    void blankableWords_data();
    void blankableWords();

private:
    TWordCutter FCutter;
};

void TestClozeBuilder::questionsAreSound_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<quint32>("seed");
    const QStringList sources{"man:bash",      "man:find",      "man:ls",
                              "man:tar",       "catalogue:tar", "catalogue:coreutils",
                              "catalogue:dpkg"};
    for (const QString &source : sources) {
        for (const quint32 seed : {1u, 7u, 2024u, 4000000000u}) {
            const QByteArray name = source.toLatin1() + " seed " + QByteArray::number(seed);
            QTest::newRow(name.constData()) << source << seed;
        }
    }
}

void TestClozeBuilder::questionsAreSound() {
    QFETCH(QString, source);
    QFETCH(quint32, seed);
    const QStringList lines = Article(source);
    QVERIFY2(CountReadingChars(lines.join(u'\n')) > 2000,
             "manpages-zh or the zh_CN catalogues are missing");
    const QStringList paragraphs = ArticleParagraphs(lines);
    const QSet<QString> articleWords = ArticleWords(lines, FCutter);

    const QList<TClozeQuestion> questions = Cloze::BuildQuestions(lines, seed, FCutter);
    // A long article gives a full check.
    QCOMPARE(questions.size(), Cloze::QuestionCount);
    QSet<QString> sentences;
    QSet<QString> answers;
    for (const TClozeQuestion &question : questions) {
        const QString &sentence = question.Sentence;
        const QByteArray where = sentence.toUtf8();
        QVERIFY2(!sentences.contains(sentence), where);
        QVERIFY2(!answers.contains(question.Answer), where);
        sentences.insert(sentence);
        answers.insert(question.Answer);

        // A whole sentence of one paragraph, of a sensible length.
        QVERIFY2(std::any_of(paragraphs.cbegin(), paragraphs.cend(),
                             [&](const QString &p) { return p.contains(sentence); }),
                 where);
        const int length = CountReadingChars(sentence);
        QVERIFY2(length >= Cloze::ShortestSentence && length <= Cloze::LongestSentence, where);

        // The blank is a whole word of the cutter, of two or more Chinese characters, and it
        // stands once in the sentence.
        QCOMPARE(sentence.mid(question.BlankAt, question.Answer.size()), question.Answer);
        QVERIFY2(question.Answer.size() >= 2 && AllHan(question.Answer), where);
        QCOMPARE(sentence.count(question.Answer), 1);
        bool wholeWord = false;
        qsizetype at = 0;
        for (const TTextToken &token : FCutter.Cut(sentence)) {
            wholeWord = wholeWord || (at == question.BlankAt && token.Text == question.Answer &&
                                      token.Kind == TTextToken::Word);
            at += token.Text.size();
        }
        QVERIFY2(wholeWord, where);
        QVERIFY(!question.Prompt().contains(question.Answer));
        QVERIFY(question.Prompt().contains(QString(question.Answer.size(), u'＿')));

        // Four distinct words of the article, of the answer's length; the others are not in
        // the sentence.
        QCOMPARE(question.Choices.size(), Cloze::ChoiceCount);
        QCOMPARE(QSet<QString>(question.Choices.cbegin(), question.Choices.cend()).size(),
                 Cloze::ChoiceCount);
        QVERIFY(question.AnswerIndex >= 0 && question.AnswerIndex < Cloze::ChoiceCount);
        QCOMPARE(question.Choices.at(question.AnswerIndex), question.Answer);
        for (const QString &choice : question.Choices) {
            const QByteArray what = (choice + u' ' + sentence).toUtf8();
            QCOMPARE(choice.toUcs4().size(), question.Answer.toUcs4().size());
            QVERIFY2(AllHan(choice), what);
            QVERIFY2(articleWords.contains(choice), what);
            if (choice != question.Answer) {
                QVERIFY2(!sentence.contains(choice), what);
            }
        }
    }
    // The same seed asks the same questions.
    QCOMPARE(Described(Cloze::BuildQuestions(lines, seed, FCutter)), Described(questions));
}

void TestClozeBuilder::hardWrappedTextGivesWholeSentences_data() {
    QTest::addColumn<int>("cells");
    QTest::newRow("wrapped at 60 cells") << 60;
    QTest::newRow("wrapped at 80 cells") << 80;
}

void TestClozeBuilder::hardWrappedTextGivesWholeSentences() {
    QFETCH(int, cells);
    // The option texts of bash(1), one paragraph a line, then as a hard-wrapped file.
    QStringList paragraphs;
    for (const QString &line : ArticleTexts::ManPage(QStringLiteral("bash"))) {
        if (CountReadingChars(line) >= 40 && line.contains(u'。')) {
            paragraphs << line;
        }
    }
    QVERIFY(paragraphs.size() > 20);
    const QStringList wrapped = HardWrapped(paragraphs, cells);
    QVERIFY(wrapped.size() > paragraphs.size() * 3 / 2);
    int acrossWraps = 0;
    for (const quint32 seed : {3u, 11u, 99u}) {
        const QList<TClozeQuestion> questions = Cloze::BuildQuestions(wrapped, seed, FCutter);
        QCOMPARE(questions.size(), Cloze::QuestionCount);
        for (const TClozeQuestion &question : questions) {
            const QString &sentence = question.Sentence;
            // A whole sentence of one paragraph of the unwrapped text: none is cut at a wrap.
            QVERIFY2(std::any_of(paragraphs.cbegin(), paragraphs.cend(),
                                 [&](const QString &p) { return p.contains(sentence); }),
                     sentence.toUtf8());
            const QChar last = sentence.back();
            QVERIFY2(last == u'。' || last == u'？' || last == u'！' || last == u'”' ||
                         last == u'」' || last == u'）' || last == u'.',
                     sentence.toUtf8());
            acrossWraps += std::none_of(wrapped.cbegin(), wrapped.cend(),
                                        [&](const QString &l) { return l.contains(sentence); })
                               ? 1
                               : 0;
        }
    }
    // Most sentences run over a wrap of the file.
    QVERIFY2(acrossWraps >= 5, QByteArray::number(acrossWraps));
}

void TestClozeBuilder::seedsGiveOtherQuestions() {
    const QStringList lines = ArticleTexts::ManPage(QStringLiteral("find"));
    QSet<QString> sets;
    QSet<QString> sentences;
    for (quint32 seed = 1; seed <= 10; ++seed) {
        const QList<TClozeQuestion> questions = Cloze::BuildQuestions(lines, seed, FCutter);
        QCOMPARE(questions.size(), Cloze::QuestionCount);
        sets.insert(Described(questions).join(u'\n'));
        for (const TClozeQuestion &question : questions) {
            sentences.insert(question.Sentence);
        }
    }
    QCOMPARE(sets.size(), 10);
    // The readings of one article go over much of it, not over the same few sentences.
    QVERIFY2(sentences.size() >= 30, QByteArray::number(sentences.size()));
}

void TestClozeBuilder::answersTakeEveryPlace() {
    const QStringList lines = ArticleTexts::ManPage(QStringLiteral("ls"));
    QList<int> places(Cloze::ChoiceCount, 0);
    for (quint32 seed = 1; seed <= 40; ++seed) {
        for (const TClozeQuestion &question : Cloze::BuildQuestions(lines, seed, FCutter)) {
            ++places[question.AnswerIndex];
        }
    }
    // 200 answers: each place holds about a quarter of them.
    for (const int count : places) {
        QVERIFY2(count >= 25 && count <= 80, QByteArray::number(count));
    }
}

void TestClozeBuilder::unsuitableTextGivesNone_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no text") << QStringList();
    QTest::newRow("blank lines") << QStringList{QString(), QStringLiteral("　　"), QString()};
    // Two sentences of kill(1): too few to ask three questions.
    QTest::newRow("two sentences")
        << QStringList{QStringLiteral("您的 Shell 程序（命令行解释器）可能具有内置的 kill 命令。"
                                      "您可能需要运行 /bin/kill 的命令来避免“冲突”。")};
    // The English bash(1): no Chinese word to blank.
    QTest::newRow("English") << QStringList{
        QStringLiteral("Bash is an sh-compatible command language interpreter that "
                       "executes commands read from the standard input or from a file. "
                       "Bash also incorporates useful features from the Korn and C "
                       "shells (ksh and csh)."),
        QStringLiteral("An interactive shell is one started without non-option "
                       "arguments (unless -s is specified) and without the -c option, "
                       "whose standard input and error are both connected to terminals "
                       "(as determined by isatty(3)), or one started with the -i "
                       "option.")};
    // The synopsis lines of the man pages: options, names and numbers only.
    QStringList synopsis;
    for (const QString &line : ArticleTexts::ManPage(QStringLiteral("ls"))) {
        if (!line.isEmpty() && CountReadingChars(line) == line.size() - line.count(u' ') &&
            !std::any_of(line.cbegin(), line.cend(),
                         [](QChar c) { return c.unicode() >= 0x2E80; })) {
            synopsis << line;
        }
    }
    QTest::newRow("Latin lines of ls(1)") << synopsis;
}

void TestClozeBuilder::unsuitableTextGivesNone() {
    QFETCH(QStringList, lines);
    QCOMPARE(Cloze::BuildQuestions(lines, 1, FCutter).size(), 0);
    QCOMPARE(Cloze::BuildQuestions(lines, 2, FCutter).size(), 0);
}

void TestClozeBuilder::neverOneOrTwoQuestions() {
    // The first lines of a catalogue, more and more of them: no check, or one of three to five
    // questions, never a check of one or two.
    const QStringList lines = ArticleTexts::Catalogue(QStringLiteral("tar"));
    QVERIFY(lines.size() > 200);
    QSet<qsizetype> counts;
    for (qsizetype taken = 0; taken <= 200; taken += 5) {
        const qsizetype count = Cloze::BuildQuestions(lines.mid(0, taken), 5, FCutter).size();
        QVERIFY2(count == 0 || (count >= Cloze::MinQuestionCount && count <= Cloze::QuestionCount),
                 QByteArray::number(taken));
        counts.insert(count);
    }
    QVERIFY(counts.contains(0));
    QVERIFY(counts.contains(Cloze::QuestionCount));
}

void TestClozeBuilder::sentences_data() {
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QStringList>("expected");
    // df(1): a quoted word before the end stays in its sentence.
    QTest::newRow("quote before the end")
        << QStringLiteral("环境变量的值中，第一个可用的“大小”。否则，默认单位是 1024 字节（如果 "
                          "POSIXLY_CORRECT 被设定，则为 512 字节）。")
        << QStringList{QStringLiteral("环境变量的值中，第一个可用的“大小”。"),
                       QStringLiteral("否则，默认单位是 1024 字节（如果 POSIXLY_CORRECT "
                                      "被设定，则为 512 字节）。")};
    // intro(1): dots inside quotes end nothing.
    QTest::newRow("dots of paths")
        << QStringLiteral("请交替尝试使用 cd 和 pwd 命令并探索 cd 的用法：“cd”、“cd .”、“cd ..”、"
                          "“cd /”和“cd ~”。")
        << QStringList{QStringLiteral("请交替尝试使用 cd 和 pwd 命令并探索 cd 的用法：“cd”、"
                                      "“cd .”、“cd ..”、“cd /”和“cd ~”。")};
    // ftp(1): an ASCII full stop before a space ends a sentence.
    QTest::newRow("ASCII full stop")
        << QStringLiteral("在本地机器上启动一个交互的shell. 如果本命令带有参数,")
        << QStringList{QStringLiteral("在本地机器上启动一个交互的shell."),
                       QStringLiteral("如果本命令带有参数,")};
    // bunzip2(1): a decimal point is no end.
    QTest::newRow("decimal point") << QStringLiteral("　　每个数据块仅需要 2.5 个字节。")
                                   << QStringList{QStringLiteral("每个数据块仅需要 2.5 个字节。")};
    // psql(1): a question inside brackets is an aside.
    QTest::newRow("question in brackets")
        << QStringLiteral("不幸的是（或者 万幸的？），用这些构造不能做任何有用的事情。另一方面，"
                          "\\set bar :foo 是一个非常有效的拷贝变量的方法。")
        << QStringList{
               QStringLiteral("不幸的是（或者 万幸的？），用这些构造不能做任何有用的事情。"),
               QStringLiteral("另一方面，\\set bar :foo 是一个非常有效的拷贝变量的方法。")};
    // apt: an ellipsis ends a sentence; an address keeps its dots.
    QTest::newRow("ellipsis and address")
        << QStringLiteral("怪了……文件大小不符，请发邮件给 apt@packages.debian.org 吧")
        << QStringList{QStringLiteral("怪了……"),
                       QStringLiteral("文件大小不符，请发邮件给 apt@packages.debian.org 吧")};
}

void TestClozeBuilder::sentences() {
    QFETCH(QString, paragraph);
    QFETCH(QStringList, expected);
    QCOMPARE(Cloze::Sentences(paragraph), expected);
}

void TestClozeBuilder::blankableWords_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("blankable");
    QTest::newRow("word") << QStringLiteral("命令") << true;
    QTest::newRow("long word") << QStringLiteral("解释器") << true;
    QTest::newRow("one character") << QStringLiteral("读") << false;
    QTest::newRow("ordinal") << QStringLiteral("第一") << false;
    QTest::newRow("numeral") << QStringLiteral("三十") << false;
    QTest::newRow("ordinal cut from its number") << QStringLiteral("倒数第") << false;
    QTest::newRow("function word") << QStringLiteral("如果") << false;
    QTest::newRow("pronoun") << QStringLiteral("我们") << false;
    QTest::newRow("Latin") << QStringLiteral("shell") << false;
    QTest::newRow("digits") << QStringLiteral("1024") << false;
    QTest::newRow("full-width digits") << QStringLiteral("２０") << false;
    QTest::newRow("marks") << QStringLiteral("……") << false;
    QTest::newRow("mixed") << QStringLiteral("X窗口") << false;
}

void TestClozeBuilder::blankableWords() {
    QFETCH(QString, word);
    QFETCH(bool, blankable);
    QCOMPARE(Cloze::IsBlankableWord(word), blankable);
}

QTEST_GUILESS_MAIN(TestClozeBuilder)
#include "test_cloze_builder.moc"
