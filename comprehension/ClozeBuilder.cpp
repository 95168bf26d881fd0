#include "comprehension/ClozeBuilder.h"

#include "modules/PacerKit/ArticleParagraphs.h"
#include "modules/PacerKit/ReadingChars.h"
#include "modules/PacerKit/WordCutter.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

QString TClozeQuestion::Prompt() const {
    return Sentence.left(BlankAt) + QString(Cloze::CharLength(Answer), u'＿') +
           Sentence.mid(BlankAt + Answer.size());
}

namespace Cloze {

namespace {

// Sentences outside the preferred length still make a question when the article has too few
// good ones, within these bounds.
constexpr int ShortestFallback = 5;
constexpr int LongestFallback = 120;

bool IsSentenceEnd(char16_t u) {
    return u == u'。' || u == u'！' || u == u'？' || u == u'…' || u == u'．' || u == u'‼' ||
           u == u'⁇';
}

bool IsAsciiSentenceEnd(char16_t u) {
    return u == u'.' || u == u'!' || u == u'?';
}

// Marks that close what a sentence opened; they stay with the sentence they close.
bool IsClosingMark(char16_t u) {
    static const QString marks = QStringLiteral("”’」』）》〉】〕］｝\"')]}");
    return marks.contains(QChar(u));
}

// Brackets hold an aside: a sentence end inside one (或者 万幸的？) ends no sentence.
int BracketStep(char16_t u) {
    static const QString opening = QStringLiteral("（(［[【〔｛{");
    static const QString closing = QStringLiteral("）)］]】〕｝}");
    return opening.contains(QChar(u)) ? 1 : closing.contains(QChar(u)) ? -1 : 0;
}

bool IsNumeral(char32_t u) {
    static const QString numerals =
        QStringLiteral("〇零一二三四五六七八九十百千万亿两兩萬億几幾半");
    return u < 0x10000 && numerals.contains(QChar(static_cast<char16_t>(u)));
}

bool IsHan(char32_t u) {
    return u >= 0x2E80 && QChar::script(u) == QChar::Script_Han;
}

// Words that carry the grammar rather than the article's content: a blank there tests the
// language, not the reading.
const QSet<QString> &FunctionWords() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const QString &word :
             QStringLiteral("我们 你们 他们 她们 它们 咱们 自己 这个 那个 一个 这些 那些 这样 那样 "
                            "这种 那种 这里 那里 这么 那么 什么 怎么 怎样 如何 因为 所以 但是 可是 "
                            "而且 或者 如果 虽然 然后 以及 并且 还是 就是 只是 不是 没有 已经 可以 "
                            "可能 应该 能够 时候 之后 以后 之前 以前 的话 一些 一样 其中 其他 其它 "
                            "任何 所有 每个 非常 比较 为了 对于 关于 由于 通过 这是 那是 也是 都是 "
                            "还有 并不 不会 不能 不要 是否 以上 以下 之间 一种 一下 一直 因此 于是")
                 .split(u' ')) {
            set.insert(word);
        }
        return set;
    }();
    return words;
}

struct TWordAt {
    QString Text;
    qsizetype At = 0;
};

struct TSentence {
    QString Text;
    QList<TWordAt> Words; // its blankable words where they stand
    int Place = 0;        // its place in the article
};

// The article's sentences, those of a good length first, and every blankable word it holds
// by length.
struct TArticleWords {
    QList<TSentence> Preferred;
    QList<TSentence> Fallback;
    QHash<int, QStringList> WordsByLength; // each word once, in the order first met
};

TArticleWords CollectWords(const QStringList &lines, const TWordCutter &cutter) {
    TArticleWords article;
    QSet<QString> known;
    int place = 0;
    for (const QString &paragraph : ArticleParagraphs(lines)) {
        for (const QString &text : Sentences(paragraph)) {
            TSentence sentence{text, {}, place++};
            qsizetype at = 0;
            for (const TTextToken &token : cutter.Cut(text)) {
                if (token.Kind == TTextToken::Word && IsBlankableWord(token.Text)) {
                    sentence.Words.append({token.Text, at});
                    if (!known.contains(token.Text)) {
                        known.insert(token.Text);
                        article.WordsByLength[CharLength(token.Text)].append(token.Text);
                    }
                }
                at += token.Text.size();
            }
            if (sentence.Words.isEmpty()) {
                continue;
            }
            const int length = CountReadingChars(text);
            const bool ended = IsSentenceEnd(text.back().unicode()) ||
                               IsAsciiSentenceEnd(text.back().unicode()) ||
                               IsClosingMark(text.back().unicode());
            if (ended && length >= ShortestSentence && length <= LongestSentence) {
                article.Preferred.append(sentence);
            } else if (length >= ShortestFallback && length <= LongestFallback) {
                article.Fallback.append(sentence);
            }
        }
    }
    return article;
}

template <typename T> void Shuffle(QList<T> &list, QRandomGenerator &random) {
    for (qsizetype i = list.size() - 1; i > 0; --i) {
        list.swapItemsAt(i, random.bounded(i + 1));
    }
}

// The words of the length that may stand beside the answer: not in the sentence.
QStringList OtherChoices(const TArticleWords &article, const QString &sentence, int length) {
    QStringList others;
    for (const QString &word : article.WordsByLength.value(length)) {
        if (!sentence.contains(word)) {
            others.append(word);
        }
    }
    return others;
}

// A question from the sentence, on a word not used as an answer before; nothing when no word
// of it has three others of its length.
std::optional<TClozeQuestion> QuestionFrom(const TSentence &sentence, const TArticleWords &article,
                                           const QSet<QString> &usedAnswers,
                                           QRandomGenerator &random) {
    QList<TWordAt> words = sentence.Words;
    Shuffle(words, random);
    for (const TWordAt &word : words) {
        // A word standing twice would give itself away.
        if (usedAnswers.contains(word.Text) || sentence.Text.count(word.Text) != 1) {
            continue;
        }
        QStringList others = OtherChoices(article, sentence.Text, CharLength(word.Text));
        if (others.size() < ChoiceCount - 1) {
            continue;
        }
        Shuffle(others, random);
        TClozeQuestion question;
        question.Sentence = sentence.Text;
        question.BlankAt = word.At;
        question.Answer = word.Text;
        question.Choices = others.mid(0, ChoiceCount - 1);
        question.AnswerIndex = static_cast<int>(random.bounded(ChoiceCount));
        question.Choices.insert(question.AnswerIndex, word.Text);
        return question;
    }
    return std::nullopt;
}

} // namespace

int CharLength(const QString &word) {
    int length = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (!(word.at(i).isLowSurrogate() && i > 0 && word.at(i - 1).isHighSurrogate())) {
            ++length;
        }
    }
    return length;
}

bool IsBlankableWord(const QString &word) {
    if (CharLength(word) < 2 || FunctionWords().contains(word)) {
        return false;
    }
    bool allNumerals = true;
    for (const char32_t u : word.toUcs4()) {
        if (!IsHan(u)) {
            return false;
        }
        allNumerals = allNumerals && IsNumeral(u);
    }
    // 第一, 三十, 一百万: numbers written in characters; 倒数第 (n): an ordinal cut from its
    // number.
    return !allNumerals && !word.contains(u'第');
}

QStringList Sentences(const QString &paragraph) {
    QStringList sentences;
    const auto add = [&sentences](const QString &piece) {
        const QString sentence = piece.trimmed();
        if (!sentence.isEmpty()) {
            sentences.append(sentence);
        }
    };
    const qsizetype length = paragraph.size();
    qsizetype start = 0;
    qsizetype i = 0;
    int depth = 0; // brackets open in the sentence
    while (i < length) {
        const char16_t u = paragraph.at(i).unicode();
        depth = std::max(0, depth + BracketStep(u));
        const bool asciiEnd =
            IsAsciiSentenceEnd(u) && (i + 1 == length || paragraph.at(i + 1).isSpace() ||
                                      paragraph.at(i + 1).unicode() >= 0x2E80);
        if (depth > 0 || (!IsSentenceEnd(u) && !asciiEnd)) {
            ++i;
            continue;
        }
        // A run of ends (……, ！？) and the closing marks after them end one sentence.
        ++i;
        while (i < length && (IsSentenceEnd(paragraph.at(i).unicode()) ||
                              IsClosingMark(paragraph.at(i).unicode()))) {
            ++i;
        }
        add(paragraph.mid(start, i - start));
        start = i;
        depth = 0;
    }
    add(paragraph.mid(start));
    return sentences;
}

QList<TClozeQuestion> BuildQuestions(const QStringList &lines, quint32 seed,
                                     const TWordCutter &cutter) {
    TArticleWords article = CollectWords(lines, cutter);
    QRandomGenerator random(seed);
    Shuffle(article.Preferred, random);
    Shuffle(article.Fallback, random);

    // The questions with the places of their sentences, to be asked in the article's order.
    QList<std::pair<int, TClozeQuestion>> questions;
    QSet<QString> usedSentences;
    QSet<QString> usedAnswers;
    for (const QList<TSentence> *group : {&article.Preferred, &article.Fallback}) {
        for (const TSentence &sentence : *group) {
            if (questions.size() == QuestionCount) {
                break;
            }
            if (usedSentences.contains(sentence.Text)) {
                continue;
            }
            if (auto question = QuestionFrom(sentence, article, usedAnswers, random)) {
                usedSentences.insert(sentence.Text);
                usedAnswers.insert(question->Answer);
                questions.append({sentence.Place, *question});
            }
        }
    }
    if (questions.size() < MinQuestionCount) {
        return {};
    }
    std::sort(questions.begin(), questions.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<TClozeQuestion> inOrder;
    for (const auto &entry : questions) {
        inOrder.append(entry.second);
    }
    return inOrder;
}

} // namespace Cloze
