/*
 * Turns reading times and character counts into the end-of-article summary both windows show.
 * TReadingTally stores each finished article's figures by index and sums them into the whole
 * reading. TArticleEnd then builds its heading, figure lines and key line, dropping the empty
 * ones.
 */
#include "ReadingResult.h"

#include <algorithm>
#include <cmath>

QString ReadingClockText(qint64 ms) {
    // Negative times show as 00:00, and minutes are not wrapped into hours, so 3,725,000 ms shows
    // as 62:05.
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int TReadingFigures::Cpm() const {
    // E.g. 1234 characters in 125,000 ms give 1234 × 60000 / 125000 = 592.32, rounded to 592.
    return ReadingMs > 0 ? static_cast<int>(std::llround(Chars * 60000.0 / double(ReadingMs))) : 0;
}

QString TReadingFigures::Text() const {
    // Without time spent (an article passed by hand at once) there is no pace to tell.
    const QString pace =
        ReadingMs > 0 ? QStringLiteral("%1 字/分钟").arg(Cpm()) : QStringLiteral("—");
    return QStringLiteral("字数 %1　用时 %2　速度 %3")
        .arg(Chars)
        .arg(ReadingClockText(ReadingMs), pace);
}

QString TArticleEnd::Heading() const {
    return HasNext() ? QStringLiteral("本篇读完") : QStringLiteral("全部读完");
}

QString TArticleEnd::ArticleLine() const {
    return QStringLiteral("本篇　") + Read.Text();
}

QString TArticleEnd::WholeLine() const {
    if (HasNext() || ArticleCount <= 1) {
        return {}; // one article: its figures are the whole reading's
    }
    const QString articles =
        Whole.Articles < ArticleCount
            ? QStringLiteral("读完 %1 篇（共 %2 篇）").arg(Whole.Articles).arg(ArticleCount)
            : QStringLiteral("读完 %1 篇").arg(Whole.Articles);
    return QStringLiteral("本次%1　").arg(articles) + Whole.Text();
}

QString TArticleEnd::KeysLine() const {
    QStringList keys;
    if (HasNext()) {
        keys << QStringLiteral("空格或 PgDn 下一篇");
    }
    if (HasPrevious()) {
        keys << QStringLiteral("PgUp 上一篇");
    }
    keys << QStringLiteral("Home 重读本篇") << QStringLiteral("Esc 结束");
    return keys.join(QStringLiteral("　"));
}

QStringList TArticleEnd::Lines() const {
    QStringList lines{Heading(), ArticleLine(), WholeLine(), KeysLine()};
    // Drops the empty WholeLine of a single article or of any article but the last.
    lines.removeAll(QString());
    return lines;
}

QString TArticleEnd::Text() const {
    return Lines().join(u'\n');
}

TArticleEnd TReadingTally::FinishArticle(int index, int articleCount, int chars, qint64 readingMs) {
    TArticleEnd end;
    end.Article = index;
    // An article count below 1 reads as 1, so HasNext stays false.
    end.ArticleCount = std::max(1, articleCount);
    // Time is measured from the last StartArticle and never goes below 0; insert replaces an
    // earlier entry for the same index.
    end.Read = {1, chars, std::max<qint64>(0, readingMs - FArticleStartMs)};
    FFinished.insert(index, end.Read);
    end.Whole = Whole();
    return end;
}

TReadingFigures TReadingTally::Whole() const {
    TReadingFigures whole;
    for (const TReadingFigures &article : FFinished) {
        whole.Articles += article.Articles;
        whole.Chars += article.Chars;
        whole.ReadingMs += article.ReadingMs;
    }
    return whole;
}
