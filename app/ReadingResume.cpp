#include "app/ReadingResume.h"

#include "app/Const.h"
#include "app/MessageBox.h"
#include "store/BlockModal.h"
#include "store/IBlockService.h"
#include "util/Tools.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <optional>

namespace ReadingResume {

namespace {

// Several articles are listed up to this many; the rest are counted only.
constexpr int ListedArticles = 5;

QString ArticleLine(const TUnfinished &article, const QList<TArticle *> &headers) {
    return Const::Message(Const::ResumeArticleLine)
        .arg(headers.at(article.Article)->Title, QString::number(article.Percent),
             QString::number(article.CharactersBefore));
}

// A reading of this many articles asks for each one's latest reading; a longer one reads the
// whole record once (a query per article of a whole library took seconds).
constexpr int AskedOneByOne = 64;

// The latest reading of each article of the list that has one, by Id.
QHash<int, TReadingRecord> LatestReadings(IBlockService &service,
                                          const QList<TArticle *> &headers) {
    QHash<int, TReadingRecord> latest;
    if (headers.size() <= AskedOneByOne) {
        for (const TArticle *header : headers) {
            if (std::optional<TReadingRecord> last = service.LastReadingOf(header->Id)) {
                latest.insert(header->Id, *last);
            }
        }
        return latest;
    }
    QSet<int> wanted;
    for (const TArticle *header : headers) {
        wanted.insert(header->Id);
    }
    // Newest first, as LastReadingOf orders them: an article's first record is its latest.
    for (const TReadingRecord &record : service.GetReadingRecords()) {
        if (wanted.contains(record.ArticleId) && !latest.contains(record.ArticleId)) {
            latest.insert(record.ArticleId, record);
        }
    }
    return latest;
}

} // namespace

QList<TUnfinished> FindUnfinished(IBlockService &service, const QList<TArticle *> &headers,
                                  const TLinesOf &linesOf) {
    QHash<int, TReadingRecord> latest;
    try {
        latest = LatestReadings(service, headers);
    } catch (const std::exception &) {
        return {}; // no answer: every article reads from its start, as it always did
    }
    QList<TUnfinished> unfinished;
    for (int i = 0; i < headers.size(); ++i) {
        const auto last = latest.constFind(headers.at(i)->Id);
        if (last == latest.cend() || last->ReadToEnd || last->StopOffset <= 0) {
            continue;
        }
        QString text;
        try {
            text = linesOf(i).join(QLatin1Char('\n'));
        } catch (const std::exception &) {
            continue;
        }
        // A stop past a text that has since grown shorter offers nothing.
        if (last->StopOffset >= text.size()) {
            continue;
        }
        const int before = CountWords(text.left(last->StopOffset));
        const int whole = CountWords(text);
        const int percent = whole > 0 ? static_cast<int>(qint64(before) * 100 / whole) : 0;
        unfinished.append({i, last->StopOffset, before, qMin(percent, 99)});
    }
    return unfinished;
}

QString QuestionText(const QList<TUnfinished> &unfinished, const QList<TArticle *> &headers) {
    if (unfinished.size() == 1) {
        const TUnfinished &article = unfinished.first();
        // One arg call: a title holding "%2" stays as it is.
        return Const::Message(Const::ResumeOneQuestion)
            .arg(headers.at(article.Article)->Title, QString::number(article.Percent),
                 QString::number(article.CharactersBefore));
    }
    QStringList lines;
    for (const TUnfinished &article : unfinished.mid(0, ListedArticles)) {
        lines << ArticleLine(article, headers);
    }
    if (unfinished.size() > ListedArticles) {
        lines << QStringLiteral("……");
    }
    return Const::Message(Const::ResumeSeveralQuestion)
        .arg(QString::number(unfinished.size()), lines.join(QLatin1Char('\n')));
}

QList<int> Offer(QWidget *parent, IBlockService &service, const QList<TArticle *> &headers,
                 const TLinesOf &linesOf) {
    const QList<TUnfinished> unfinished = FindUnfinished(service, headers, linesOf);
    if (unfinished.isEmpty() || !MessageBox::Choose(parent, QuestionText(unfinished, headers),
                                                    Const::Message(Const::ResumeGoOn),
                                                    Const::Message(Const::ResumeFromStart))) {
        return {};
    }
    QList<int> offsets(headers.size(), 0);
    for (const TUnfinished &article : unfinished) {
        offsets[article.Article] = article.StopOffset;
    }
    return offsets;
}

} // namespace ReadingResume
