#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A reading time as both reading windows show it: minutes and seconds, "02:05".
QString ReadingClockText(qint64 ms);

// What was read: articles, their characters (counted as the library counts them) and the
// time spent reading them, pauses left out.
struct TReadingFigures {
    int Articles = 0;
    int Chars = 0;
    qint64 ReadingMs = 0;
    // The pace reached, in characters a minute, rounded; 0 when no time was spent.
    int Cpm() const;
    // "字数 1234　用时 02:05　速度 592 字/分钟"
    QString Text() const;
};

// What both windows show when an article has been read to its end: its figures, and at the
// last article of a reading of several the figures of the whole reading; then the keys that
// lead on, each offered only where it leads somewhere.
struct TArticleEnd {
    int Article = 0; // 0-based, in the reading's list
    int ArticleCount = 1;
    TReadingFigures Read;  // this article
    TReadingFigures Whole; // every article of the reading read to its end

    bool HasPrevious() const { return Article > 0; }
    bool HasNext() const { return Article + 1 < ArticleCount; }
    QString Heading() const;     // 本篇读完, or 全部读完 at the last article
    QString ArticleLine() const; // the article's figures
    QString WholeLine() const;   // the whole reading's, at the last of several; else empty
    QString KeysLine() const;    // the keys that go on from here
    QStringList Lines() const;   // the non-empty lines above, in order
    QString Text() const;        // Lines() joined by '\n'
};

// The figures of one reading, kept as it goes: the window says when an article starts and
// when it has been read to its end, on its clock of reading time (pauses left out).
class TReadingTally {
public:
    // The article's time runs from here: it was opened, or is read again from its start.
    void StartArticle(qint64 readingMs) { FArticleStartMs = readingMs; }
    // The article has been read to its end. A later reading of the same article replaces its
    // figures, so the whole reading counts each article once, with its last reading.
    TArticleEnd FinishArticle(int index, int articleCount, int chars, qint64 readingMs);
    TReadingFigures Whole() const;

private:
    qint64 FArticleStartMs = 0;
    QMap<int, TReadingFigures> FFinished; // by article index
};
