#include "app/ReadingResume.h"

#include "app/Const.h"
#include "app/MessageBox.h"
#include "store/BlockModal.h"
#include "store/IBlockService.h"
#include "util/Tools.h"

#include <exception>

namespace ReadingResume {

namespace {

// Several articles are listed up to this many; the rest are counted only.
constexpr int ListedArticles = 5;

QString ArticleLine(const TUnfinished &article, const TArticleDTOList &articles) {
    return Const::Message(Const::ResumeArticleLine)
        .arg(articles.at(article.Article).Title, QString::number(article.Percent),
             QString::number(article.CharactersBefore));
}

} // namespace

QList<TUnfinished> FindUnfinished(IBlockService &service, const QList<TArticle *> &headers,
                                  const TArticleDTOList &articles) {
    QList<TUnfinished> unfinished;
    for (int i = 0; i < headers.size() && i < articles.size(); ++i) {
        std::optional<TReadingRecord> last;
        try {
            last = service.LastReadingOf(headers.at(i)->Id);
        } catch (const std::exception &) {
            continue; // no answer: the article reads from its start, as it always did
        }
        const QString text = articles.at(i).Lines.join(QLatin1Char('\n'));
        // A stop at the start, or past a text that has since grown shorter, offers nothing.
        if (!last || last->ReadToEnd || last->StopOffset <= 0 || last->StopOffset >= text.size()) {
            continue;
        }
        const int before = CountWords(text.left(last->StopOffset));
        const int whole = CountWords(text);
        const int percent = whole > 0 ? static_cast<int>(qint64(before) * 100 / whole) : 0;
        unfinished.append({i, last->StopOffset, before, qMin(percent, 99)});
    }
    return unfinished;
}

QString QuestionText(const QList<TUnfinished> &unfinished, const TArticleDTOList &articles) {
    if (unfinished.size() == 1) {
        const TUnfinished &article = unfinished.first();
        // One arg call: a title holding "%2" stays as it is.
        return Const::Message(Const::ResumeOneQuestion)
            .arg(articles.at(article.Article).Title, QString::number(article.Percent),
                 QString::number(article.CharactersBefore));
    }
    QStringList lines;
    for (const TUnfinished &article : unfinished.mid(0, ListedArticles)) {
        lines << ArticleLine(article, articles);
    }
    if (unfinished.size() > ListedArticles) {
        lines << QStringLiteral("……");
    }
    return Const::Message(Const::ResumeSeveralQuestion)
        .arg(QString::number(unfinished.size()), lines.join(QLatin1Char('\n')));
}

QList<int> Offer(QWidget *parent, IBlockService &service, const QList<TArticle *> &headers,
                 const TArticleDTOList &articles) {
    const QList<TUnfinished> unfinished = FindUnfinished(service, headers, articles);
    if (unfinished.isEmpty() || !MessageBox::Choose(parent, QuestionText(unfinished, articles),
                                                    Const::Message(Const::ResumeGoOn),
                                                    Const::Message(Const::ResumeFromStart))) {
        return {};
    }
    QList<int> offsets(articles.size(), 0);
    for (const TUnfinished &article : unfinished) {
        offsets[article.Article] = article.StopOffset;
    }
    return offsets;
}

} // namespace ReadingResume
