#pragma once

#include "reading/ReaderService.h"

#include <QList>
#include <QString>

class IBlockService;
class QWidget;
class TArticle;

// Going on where the last reading stopped: the articles of a reading whose latest record was
// left unfinished past its start, and the one question that offers to go on with them.
namespace ReadingResume {

// An article of the list whose latest reading stopped before its end and after its start.
struct TUnfinished {
    int Article = 0;          // its place in the list
    int StopOffset = 0;       // index into its lines joined with '\n'
    int CharactersBefore = 0; // counted as the library counts them, before the stop
    int Percent = 0;          // of the article's count, rounded down: never 100
};

// The unfinished articles of the list, in its order. `headers` are the records of the list's
// articles, in the same order. A store that cannot answer for an article leaves it out.
QList<TUnfinished> FindUnfinished(IBlockService &service, const QList<TArticle *> &headers,
                                  const TArticleDTOList &articles);

// The question: one article named with its place, several counted and listed.
QString QuestionText(const QList<TUnfinished> &unfinished, const TArticleDTOList &articles);

// Asks once, when there is something to go on with, and gives each article's start offset:
// the stop offsets after "接着读", nothing (every article from its start) after "从头读".
QList<int> Offer(QWidget *parent, IBlockService &service, const QList<TArticle *> &headers,
                 const TArticleDTOList &articles);

} // namespace ReadingResume
